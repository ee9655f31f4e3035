#!/usr/bin/env bash
# check_deb.sh BUILD_DIR APP_ID VERSION: makes the Debian package with CPack into a temporary
# folder and reads it back: its control data (name, version, architecture, the libraries and
# fonts it depends on) and its files, all below /usr, with a desktop entry that names
# /usr/bin/vetrel and starts it in /usr/share/vetrel/pictures. Installs nothing.
set -euo pipefail
build=$1
app_id=$2
version=$3
here=$(dirname "$0")
source "$here/common.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log"; fail "cpack"; }
debs=("$tmp"/out/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
dpkg-deb -I "$deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vetrel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
    fail "Architecture: $(field Architecture)"
[ "$(basename "$deb")" = "vetrel_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "file name $(basename "$deb")"

# Depends: the Qt 6 libraries the program links (from dpkg-shlibdeps, with their versions), the C
# and C++ run-time, and the fonts the layouts are measured with.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | LC_ALL=C sort -u)
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-liberation \
    fonts-dejavu-core; do
    grep -qx "$needed" <<<"$depends" || fail "Depends lacks $needed: $(field Depends)"
done
[ "$(field Recommends)" = qt6-translations-l10n ] || fail "Recommends is not Qt's translations"

# The files: exactly an installation's, below /usr.
dpkg-deb -c "$deb" >"$tmp/contents"
diff <(expected_files "$app_id" | sed 's|^|./usr/|') \
    <(awk '$1 !~ /^d/ { print $6 }' "$tmp/contents" | LC_ALL=C sort) ||
    fail "packaged files differ from the expected list (< expected, > packaged)"
awk '{ print $2 }' "$tmp/contents" | grep -vqx root/root && fail "a file not owned by root"

# The desktop entry as installed from the package.
dpkg-deb -x "$deb" "$tmp/root"
entry="$tmp/root/usr/share/applications/$app_id.desktop"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
[ "$(desktop_value "$entry" Path)" = /usr/share/vetrel/pictures ] ||
    fail "Path= is $(desktop_value "$entry" Path)"
[ "$(exec_argv "$entry")" = /usr/bin/vetrel ] || fail "Exec= is $(exec_argv "$entry")"
[ -x "$tmp/root/usr/bin/vetrel" ] || fail "/usr/bin/vetrel is not executable"
echo "the package holds the program below /usr and declares its dependencies"
