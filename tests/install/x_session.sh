# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# $tmp is the sourcing check's.
# shellcheck disable=SC2154
# The program on a private X server, for the installation checks. Sourced after common.sh by a
# check that has a temporary folder $tmp; its cleanup kills $app_pid and $xvfb_pid when set.
# start_x_server first, then start_in ... expect_main_window ... stop for each start.
app_pid=""
xvfb_pid=""

# start_x_server: a private X server; sets display and xvfb_pid. -displayfd names a free
# display once it accepts clients and is its own (tests/support/private-xvfb). It must not reset when its last client leaves, or a program
# started just then finds no server.
start_x_server() {
    : >"$tmp/display"
    "$(dirname "${BASH_SOURCE[0]}")/../support/private-xvfb" -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$tmp/display" \
        2>"$tmp/xvfb.log" &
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
        DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        kill -0 "$xvfb_pid" 2>/dev/null || { cat "$tmp/xvfb.log"; fail "Xvfb ended"; }
        sleep 0.1
    done
    fail "Xvfb does not answer on $display"
}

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

