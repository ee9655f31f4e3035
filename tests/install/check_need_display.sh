#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_need_display.sh SCRIPT: tools/need-display for each kind of session: a desktop's (X11 or
# Wayland), none (a text console, ssh without -X), and a Qt platform asked for by name, which
# needs its own display or none at all.
set -euo pipefail
script=$1
source "$(dirname "$0")/common.sh"

# Each row: whether a window can be shown, then the session's variables.
cases=(
    "yes DISPLAY=:0"
    "yes WAYLAND_DISPLAY=wayland-0"
    "no"
    "no QT_QPA_PLATFORM=xcb"
    "no QT_QPA_PLATFORM=wayland DISPLAY=:0"
    "yes QT_QPA_PLATFORM=xcb DISPLAY=localhost:10.0"
    "yes QT_QPA_PLATFORM=offscreen"
    "yes QT_QPA_PLATFORM=vnc"
)
for row in "${cases[@]}"; do
    read -r expected variables <<<"$row"
    status=0
    # shellcheck disable=SC2086 # the variables are words of their own
    message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $variables bash "$script" 2>&1) ||
        status=$?
    if [ "$expected" = yes ]; then
        { [ "$status" -eq 0 ] && [ -z "$message" ]; } || fail "${variables:-no display}: status $status: $message"
    else
        [ "$status" -eq 1 ] || fail "${variables:-no display}: status $status"
        { grep -q "needs a graphical session" <<<"$message" && grep -q "vetrel-lab" <<<"$message"; } ||
            fail "${variables:-no display}: the message does not say so: $message"
    fi
done
# The advice to build without a display works as printed: where make is not installed yet (a
# fresh Debian 12), it installs the packages first.
no_make=$(mktemp -d)
trap 'rm -rf "$no_make"' EXIT
ln -s "$(command -v bash)" "$no_make/bash"
message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$no_make" bash "$script" 2>&1) || true
grep -qF "tools/install-deps run && make build" <<<"$message" ||
    fail "without make the advice is not one that works: $message"
message=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$script" 2>&1) || true
grep -q "^  make build  " <<<"$message" || fail "with make the advice is not make build: $message"
echo "need-display: ${#cases[@]} kinds of session, the advice with and without make"
