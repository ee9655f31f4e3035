# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Helpers shared by the installation checks. Sourced; `fail` ends the check.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The files an installation must hold, relative to its prefix, sorted.
expected_files() {
    grep -v '^#' "$(dirname "${BASH_SOURCE[0]}")/expected_files.txt" |
        sed "s/@APP_ID@/$1/g" | LC_ALL=C sort
}

# desktop_value FILE KEY: the value of KEY in the [Desktop Entry] group, with the string escapes
# \s and \\ undone (the only ones the entry may use).
desktop_value() {
    local value
    value=$(awk -v key="$2" '
        /^\[/ { group = $0; next }
        group == "[Desktop Entry]" && index($0, key "=") == 1 {
            print substr($0, length(key) + 2); found = 1; exit
        }
        END { exit !found }' "$1") || fail "$1 has no $2="
    value=${value//\\\\/$'\x01'}
    value=${value//\\s/ }
    printf '%s' "${value//$'\x01'/\\}"
}

# exec_argv FILE: the Exec= command line of the entry split into its arguments, one a line. Its
# quoting is that of a shell's double quotes; the entry is one this build wrote.
exec_argv() {
    local exec
    exec=$(desktop_value "$1" Exec)
    eval "set -- $exec"
    printf '%s\n' "$@"
}
