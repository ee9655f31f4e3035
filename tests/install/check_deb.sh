#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_deb.sh DEB APP_ID VERSION ROOT: reads a Debian package back: its control data (name,
# version, architecture, the libraries and fonts it depends on), its files (exactly an
# installation's, below /usr, owned by root), the programs hardened as Debian builds them and
# stripped, and, unpacked into ROOT, its desktop entry, which starts the launcher
# /usr/bin/vetrel in /usr/share/vetrel/pictures. Installs nothing.
set -euo pipefail
deb=$1
app_id=$2
version=$3
root=$4
here=$(dirname "$0")
source "$here/common.sh"

dpkg-deb -I "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vetrel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture: $(field Architecture)"
[ "$(basename "$deb")" = "vetrel_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "file name $(basename "$deb")"

# Depends: the Qt 6 libraries the program links (from dpkg-shlibdeps, with their versions), the C
# and C++ run-time, the fonts the programs draw with, and the exact ABI of the Qt built against
# (a function of its private interface is used).
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | LC_ALL=C sort -u)
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-liberation \
    fonts-dejavu-core fonts-dejavu-extra; do
    grep -qx "$needed" <<<"$depends" || fail "Depends lacks $needed: $(field Depends)"
done
qt_version=$(dpkg-query -W -f='${Version}' libqt6core6 | sed 's/[+~-].*//')
field Depends | tr ',' '
' | grep -qx " *qt6-base-abi (= $qt_version)" ||
    fail "Depends lacks qt6-base-abi (= $qt_version): $(field Depends)"

# The files: exactly an installation's, below /usr.
contents=$(dpkg-deb -c "$deb")
diff <(expected_files "$app_id" | sed 's|^|./usr/|') \
    <(awk '$1 !~ /^d/ { print $6 }' <<<"$contents" | LC_ALL=C sort) ||
    fail "packaged files differ from the expected list (< expected, > packaged)"
! grep -vqx root/root <<<"$(awk '{ print $2 }' <<<"$contents")" || fail "a file not owned by root"

dpkg-deb -x "$deb" "$root"

# Both programs as Debian hardens them: position-independent, relocations read-only and bound at
# start-up, the stack protector and fortified functions in use (the bench itself calls none
# that could be fortified; its libraries do), and no symbol table or compilers' notes left.
# (Each report is read whole before it is searched: grep -q would leave readelf writing into a
# closed pipe.)
for program in usr/libexec/vetrel/vetrel usr/bin/vetrel-lab; do
    file="$root/$program"
    grep -q 'Type: *DYN' <<<"$(readelf -h "$file")" || fail "$program is not position-independent"
    grep -q GNU_RELRO <<<"$(readelf -lW "$file")" || fail "$program has no read-only relocations"
    grep -q 'FLAGS.*BIND_NOW' <<<"$(readelf -d "$file")" || fail "$program does not bind at start-up"
    symbols=$(readelf --dyn-syms -W "$file")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
    ! grep -qE '\.symtab|\.debug_|\.comment' <<<"$(readelf -SW "$file")" ||
        fail "$program is not stripped as dh_strip strips"
done
grep -qE '__[a-z]+_chk' <<<"$(readelf --dyn-syms -W "$root/usr/bin/vetrel-lab")" ||
    fail "vetrel-lab calls no fortified function"

# The desktop entry as installed from the package.
entry="$root/usr/share/applications/$app_id.desktop"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
[ "$(desktop_value "$entry" Path)" = /usr/share/vetrel/pictures ] ||
    fail "Path= is $(desktop_value "$entry" Path)"
[ "$(exec_argv "$entry")" = /usr/bin/vetrel ] || fail "Exec= is $(exec_argv "$entry")"
for program in usr/bin/vetrel usr/bin/vetrel-lab usr/libexec/vetrel/vetrel; do
    [ -x "$root/$program" ] || fail "/$program is not executable"
done
echo "the package holds the programs, hardened and stripped, below /usr and declares its dependencies"
