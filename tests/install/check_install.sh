#!/usr/bin/env bash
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
for program in bin/vetrel bin/vetrel-lab lib/vetrel/vetrel; do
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
[ "${#argv[@]}" -eq 1 ] && [ "${argv[0]}" = "$prefix/bin/vetrel" ] ||
    fail "Exec= is not the installed program alone: ${argv[*]}"

# The launcher, in a copy of the installation moved elsewhere and reached through a link from
# another folder, with the program replaced by one that reports its folder, process and
# arguments: it must start the program in the pictures folder, as its own process (exec), with
# every argument as given.
moved="$tmp/moved \$copy"
cp -a "$prefix" "$moved"
cat >"$moved/lib/vetrel/vetrel" <<'STUB'
#!/bin/sh
{ pwd -P; echo "$$"; printf '%s\n' "$@"; } >"$REPORT"
STUB
mkdir "$tmp/links"
ln -s "$moved/bin/vetrel" "$tmp/links/vetrel"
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

# A private X server; -displayfd names a free display once it accepts clients. It must not
# reset when its last client leaves, or a program started just then finds no server.
: >"$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 300); do
    grep -q . "$tmp/display" && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$tmp/xvfb.log"; fail "Xvfb did not start"; }
    sleep 0.1
done
display=":$(head -n1 "$tmp/display")"
[ "$display" != ":" ] || fail "Xvfb named no display"
# Named, it may still be setting up: wait until it answers a client.
for _ in $(seq 300); do
    DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$tmp/xvfb.log"; fail "Xvfb ended"; }
    sleep 0.1
done

# The lit buttons' field colour; the two lit at start (signal and device) give 2 x 78 x 19
# pixels less their lettering, more than any single picture could.
lit="#B0FF30"
one_field=$((78 * 19))

# Under the address sanitizer, strict string checks report libxkbcommon-x11's strndup of an
# unterminated keymap name while Qt connects to the X server: a library's, not this program's;
# every other check stays on.
asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"

# start_in DIR PROGRAM...: starts the program there; sets app_pid and, to the id of its first
# visible window, window.
start_in() {
    local dir=$1
    shift
    (cd "$dir" && exec env -u QT_SCALE_FACTOR QT_QPA_PLATFORM=xcb DISPLAY="$display" \
        ASAN_OPTIONS="$asan_options" "$@" >"$tmp/app.log" 2>&1) &
    app_pid=$!
    for _ in $(seq 600); do
        window=$(DISPLAY="$display" xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null |
            head -n1 || true)
        [ -z "$window" ] || return 0
        kill -0 "$app_pid" 2>/dev/null || {
            cat "$tmp/app.log"
            kill -0 "$xvfb_pid" 2>/dev/null || { cat "$tmp/xvfb.log"; fail "Xvfb ended"; }
            fail "the program started in $dir ended"
        }
        sleep 0.1
    done
    fail "the program showed no window"
}

width_of() {
    DISPLAY="$display" xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'
}

lit_pixels() {
    DISPLAY="$display" import -window "$1" "$tmp/window.png" 2>/dev/null || { echo 0; return; }
    convert "$tmp/window.png" txt:- | grep -ci "$lit" || true
}

# stop: SIGTERM must end the program at once, by that signal and nothing else.
stop() {
    kill -TERM "$app_pid"
    status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 143 ] || { cat "$tmp/app.log"; fail "the program ended with status $status"; }
}

# expect_main_window HOW: the window shown is the main window, with both lit pictures.
expect_main_window() {
    [ "$(width_of "$window")" = 769 ] ||
        { cat "$tmp/app.log"; fail "$1: the first window is not the main window (an error box?)"; }
    count=0
    for _ in $(seq 300); do
        count=$(lit_pixels "$window")
        [ "$count" -gt "$one_field" ] && break
        sleep 0.1
    done
    [ "$count" -gt "$one_field" ] || {
        cp "$tmp/window.png" ./install_main_window.png 2>/dev/null || true
        fail "$1: the main window shows $count lit pixels (kept as install_main_window.png)"
    }
}

start_in "$(desktop_value "$entry" Path)" "${argv[@]}"
expect_main_window "started as the desktop entry says"
stop
start_in /tmp "$prefix/bin/vetrel"
expect_main_window "the launcher started from /tmp"
stop

mkdir "$tmp/empty"
start_in "$tmp/empty" "$prefix/lib/vetrel/vetrel"
[ "$(width_of "$window")" != 769 ] || fail "without pictures the first window is the main window"
# The error box's title is the executable's name, its letters after the first in lower case.
title=$(DISPLAY="$display" xdotool getwindowname "$window")
[ "$title" = vetrel ] || fail "the error box is titled \"$title\", not \"vetrel\""
[ "$(lit_pixels "$window")" -eq 0 ] || fail "without pictures a lit picture is shown"
stop
echo "installed into a temporary prefix: layout, validators and start-up are right"
