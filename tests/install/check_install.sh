#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_install.sh BUILD_DIR APP_ID: installs the build into a fresh temporary prefix (its name
# has a blank and a quote, so the desktop entry and the launcher must quote), checks the files,
# validates the desktop entry and the metainfo, and checks the launcher's folder and arguments.
# Then, on a private X server (Xvfb), it starts the program as its desktop entry says and
# through the launcher from /tmp: both must show the main window with the lit button pictures.
# The program itself started from a folder without pictures must show its error box instead,
# which shows the check can tell the two apart. Touches nothing outside the temporary folder.
set -euo pipefail
build=$1
app_id=$2
here=$(dirname "$0")
source "$here/common.sh"
source "$here/x_session.sh"

tmp=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

prefix="$tmp/it's a pre fix"
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" ||
    { cat "$tmp/install.log"; fail "cmake --install"; }

# The layout: exactly the expected files, the icons at the sizes their folders name.
diff <(expected_files "$app_id") <(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) ||
    fail "installed files differ from the expected list (< expected, > installed)"
for program in bin/vetrel bin/vetrel-lab libexec/vetrel/vetrel; do
    [ -x "$prefix/$program" ] || fail "$program is not executable"
done
for size in 16 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    got=$(identify -format '%m %wx%h' "$icon")
    [ "$got" = "PNG ${size}x${size}" ] || fail "$icon is $got"
done

# Both validators, with no complaint at all from the first one.
entry="$prefix/share/applications/$app_id.desktop"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli validate"

# The entry names the installed program and, as working directory, the installed pictures.
pictures="$prefix/share/vetrel/pictures"
[ "$(desktop_value "$entry" Path)" = "$pictures" ] || fail "Path= is not $pictures"
[ "$(desktop_value "$entry" Icon)" = "$app_id" ] || fail "Icon= is not $app_id"
mapfile -t argv < <(exec_argv "$entry")
{ [ "${#argv[@]}" -eq 1 ] && [ "${argv[0]}" = "$prefix/bin/vetrel" ]; } ||
    fail "Exec= is not the installed program alone: ${argv[*]}"

# The launcher, in a copy of the installation moved elsewhere and reached through a link from
# another folder, with the program replaced by one that reports its folder, process and
# arguments: it must start the program in the pictures folder, as its own process (exec), with
# every argument as given.
moved="$tmp/moved \$copy"
cp -a "$prefix" "$moved"
cat >"$moved/libexec/vetrel/vetrel" <<'STUB'
#!/bin/sh
{ pwd -P; echo "$$"; printf '%s\n' "$@"; } >"$REPORT"
echo "${XDG_RUNTIME_DIR-unset}" >"$REPORT.runtime"
STUB
mkdir "$tmp/links"
ln -s "$moved/bin/vetrel" "$tmp/links/vetrel"
# shellcheck disable=SC2016  # the words as given, unexpanded
given=("two words" "*" '$HOME' "it's" "" "-x" "--" "a
line")
(cd /tmp && REPORT="$tmp/report" exec "$tmp/links/vetrel" "${given[@]}") &
launcher_pid=$!
wait "$launcher_pid" || fail "the launcher failed"
mapfile -t report <"$tmp/report"
[ "${report[0]}" = "$(cd "$moved/share/vetrel/pictures" && pwd -P)" ] ||
    fail "the launcher started the program in ${report[0]}"
[ "${report[1]}" = "$launcher_pid" ] || fail "the launcher did not exec the program"
[ "$(printf '%s\n' "${report[@]:2}")" = "$(printf '%s\n' "${given[@]}")" ] ||
    fail "the launcher passed ${report[*]:2}"

# The runtime folder the launcher hands on: the session's own; without one, a private folder of
# the user's made in the temporary folder; never one that is not private or not the user's own.
# launched_runtime TMPDIR [VAR=VALUE]: what the program got as XDG_RUNTIME_DIR.
launched_runtime() {
    local dir=$1
    shift
    (cd /tmp && exec env -u XDG_RUNTIME_DIR TMPDIR="$dir" REPORT="$tmp/report" "$@" \
        "$tmp/links/vetrel") || fail "the launcher failed"
    cat "$tmp/report.runtime"
}
user=$(id -un)
[ "$(launched_runtime "$tmp" XDG_RUNTIME_DIR=/run/user/4242)" = /run/user/4242 ] ||
    fail "the launcher did not pass on the session's runtime folder"
mkdir "$tmp/fresh"
[ "$(launched_runtime "$tmp/fresh")" = "$tmp/fresh/runtime-$user" ] ||
    fail "without a runtime folder the launcher made none in TMPDIR"
[ "$(stat -c %a "$tmp/fresh/runtime-$user")" = 700 ] || fail "the runtime folder made is not private"
[ "$(launched_runtime "$tmp/fresh")" = "$tmp/fresh/runtime-$user" ] ||
    fail "the launcher did not use the runtime folder it made before"
mkdir -p "$tmp/open/runtime-$user" "$tmp/linked" "$tmp/elsewhere"
chmod 0755 "$tmp/open/runtime-$user"
ln -s "$tmp/elsewhere" "$tmp/linked/runtime-$user"
chmod 0700 "$tmp/elsewhere"
for dir in "$tmp/open" "$tmp/linked"; do
    [ "$(launched_runtime "$dir")" = unset ] || fail "the launcher used $dir/runtime-$user"
done

# The installed program where no window can be shown (no display, or one that cannot be
# reached): a plain message and status 1, not Qt's advice to reinstall and an abort.
for session in "" "DISPLAY=:4711"; do
    status=0
    # shellcheck disable=SC2086 # the variable is a word of its own, or none
    (cd /tmp && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $session \
        "$prefix/bin/vetrel") >"$tmp/no-display.log" 2>&1 || status=$?
    [ "$status" -eq 1 ] || { cat "$tmp/no-display.log"; fail "${session:-no display}: status $status"; }
    { grep -q "needs a graphical session" "$tmp/no-display.log" && grep -q "vetrel-lab" "$tmp/no-display.log"; } ||
        { cat "$tmp/no-display.log"; fail "${session:-no display}: the message does not say so"; }
    ! grep -qi "reinstall\|core dumped\|aborted" "$tmp/no-display.log" ||
        { cat "$tmp/no-display.log"; fail "${session:-no display}: Qt's abort"; }
done
grep -qF "DISPLAY=:4711 could not be opened" "$tmp/no-display.log" ||
    { cat "$tmp/no-display.log"; fail "an unreachable display is not named"; }

start_x_server

start_in "$(desktop_value "$entry" Path)" "${argv[@]}"
expect_main_window "started as the desktop entry says"
stop
mkdir "$tmp/session"
start_in /tmp env -u XDG_RUNTIME_DIR TMPDIR="$tmp/session" "$prefix/bin/vetrel"
expect_main_window "the launcher started from /tmp"
stop
! grep XDG_RUNTIME_DIR "$tmp/app.log" || fail "the launcher left Qt without a runtime folder"

mkdir "$tmp/empty"
start_in "$tmp/empty" "$prefix/libexec/vetrel/vetrel"
[ "$(width_of "$window")" != 769 ] || fail "without pictures the first window is the main window"
# The error box's title is the executable's name, its letters after the first in lower case.
title=$(DISPLAY="$display" xdotool getwindowname "$window")
[ "$title" = vetrel ] || fail "the error box is titled \"$title\", not \"vetrel\""
[ "$(lit_pixels "$window")" -eq 0 ] || fail "without pictures a lit picture is shown"
stop
echo "installed into a temporary prefix: layout, validators and start-up are right"
