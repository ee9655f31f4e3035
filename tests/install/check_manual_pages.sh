#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_manual_pages.sh VETREL_LAB MAN_DIR: the manual pages as built for installation
# (MAN_DIR/NAME.1.gz, MAN_DIR/ru/NAME.1.gz) format without a complaint from man, and vetrel-lab's
# pages in both languages describe exactly what its --help does: the same commands, each with the
# options of its own help, the general options of the program's help in the page's options
# section, and no option anywhere that no help knows.
set -euo pipefail
lab=$1
man_dir=$2
here=$(dirname "$0")
source "$here/common.sh"
export LC_ALL=C.UTF-8

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Every page renders as man shows it, with no warning (the check lintian makes).
for page in "$man_dir"/*.1.gz "$man_dir"/ru/*.1.gz; do
    [ -f "$page" ] || fail "no page $page"
    report=$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
        fail "man cannot format $page: $report"
    [ -z "$report" ] || fail "man warns about $page: $report"
done

# options: the long (--name) and short (-x) options named in the text on standard input, and
# "--" (the end of the options) where a line is that alone, one a line, sorted. A dash inside a
# word, a number or a single dash is no option.
options() {
    sed -E 's/^(--)$/ \1x-end-of-options/' |
        { grep -oE '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' || true; } |
        sed 's/^[^-]*//; s/^--x-end-of-options$/--/' | { grep -vE '^-[^-][^-]+' || true; } |
        LC_ALL=C sort -u
}

# help_options: the options a help on standard input defines: those on its definition lines,
# which start with two blanks and a dash ("  --device УСТРОЙСТВО  ...", "  -h, --help ...",
# "  --  конец параметров"). Usage lines, examples and prose only mention options.
help_options() {
    { grep -E '^  -' || true; } | sed -E 's/^  --( .*)?$/--/' | options
}

# The help: its commands (the indented first words of the block under "Команды:") and the
# options of the program's and of each command's help.
help=$("$lab" --help)
mapfile -t commands < <(awk '/^Команды:/ { inside = 1; next }
    inside && /^$/ { exit }
    inside && match($0, /^  [a-z][a-z-]*/) { print substr($0, 3, RLENGTH - 2) }' <<<"$help")
[ "${#commands[@]}" -ge 4 ] || fail "the help lists ${#commands[@]} commands: $help"
help_options <<<"$help" >"$tmp/help.general"
cp "$tmp/help.general" "$tmp/help.all"
for command in "${commands[@]}"; do
    "$lab" "$command" --help | help_options >"$tmp/help.$command"
    [ -s "$tmp/help.$command" ] || fail "the help of $command names no option"
    cat "$tmp/help.$command" >>"$tmp/help.all"
done
LC_ALL=C sort -u -o "$tmp/help.all" "$tmp/help.all"

# same WHAT EXPECTED GOT: the two lists are equal.
same() {
    diff "$2" "$3" >"$tmp/diff" || { cat "$tmp/diff"; fail "$1 (< help, > page)"; }
}

# check_page PAGE OPTIONS_SECTION: a page of vetrel-lab, whose general options are listed under
# the section of that title. Its source is read with roff's escapes of the dash and of fonts
# undone; each line is tagged with the section and the subsection it is in.
check_page() {
    local page=$1 options_section=$2
    zcat "$page" | sed -E 's/\\f([BIRP]|\(..|\[[^]]*\])//g; s/\\-/-/g; s/\\[%&]//g; s/^\.B --$/--/' |
        awk -v OFS='\t' '
            /^\.SH / { section = substr($0, 5); gsub(/"/, "", section); subsection = ""; next }
            /^\.SS / { subsection = substr($0, 5); gsub(/"/, "", subsection); next }
            /^\.\\"/ { next }
            { print section, subsection, $0 }' >"$tmp/page"
    # A subsection titled by one lower-case word describes the command of that name.
    cut -f2 "$tmp/page" | { grep -xE '[a-z][a-z-]*' || true; } | LC_ALL=C sort -u >"$tmp/page.commands"
    same "$page: the commands" <(printf '%s\n' "${commands[@]}" | LC_ALL=C sort -u) \
        "$tmp/page.commands"
    for command in "${commands[@]}"; do
        awk -F'\t' -v c="$command" '$2 == c { print $3 }' "$tmp/page" | options >"$tmp/page.$command"
        same "$page: the options of $command" "$tmp/help.$command" "$tmp/page.$command"
    done
    awk -F'\t' -v s="$options_section" '$1 == s { print $3 }' "$tmp/page" | options \
        >"$tmp/page.general"
    same "$page: the general options in $options_section" "$tmp/help.general" "$tmp/page.general"
    cut -f3 "$tmp/page" | options >"$tmp/page.all"
    LC_ALL=C comm -13 "$tmp/help.all" "$tmp/page.all" >"$tmp/unknown"
    [ ! -s "$tmp/unknown" ] || fail "$page names options no help knows: $(cat "$tmp/unknown")"
}

check_page "$man_dir/vetrel-lab.1.gz" OPTIONS
check_page "$man_dir/ru/vetrel-lab.1.gz" ПАРАМЕТРЫ
echo "the manual pages format cleanly; vetrel-lab's pages match its help: ${commands[*]}"
