#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_private_xvfb.sh: private-xvfb hands on only a display that is its server's own. The first
# server it starts is a stand-in that names a display it does not serve (as a server whose number
# another mount namespace's server holds): that one is passed over, and the display handed on is
# the next, real server's, which answers; ended, private-xvfb takes its servers with it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
wrapper_pid=""
cleanup() {
    [ -z "$wrapper_pid" ] || kill "$wrapper_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

real=$(command -v Xvfb)
mkdir "$tmp/bin"
cat >"$tmp/bin/Xvfb" <<STUB
#!/bin/bash
# The first start names display 9999 and serves nothing; later ones are the real server.
if mkdir "$tmp/first" 2>/dev/null; then
    echo \$\$ >"$tmp/stand-in.pid"
    echo 9999 >&3
    exec sleep 300
fi
echo \$\$ >"$tmp/server.pid"
exec "$real" "\$@"
STUB
chmod +x "$tmp/bin/Xvfb"

PATH="$tmp/bin:$PATH" "$here/private-xvfb" -displayfd 3 -screen 0 320x200x24 -nolisten tcp \
    3>"$tmp/display" 2>"$tmp/err" &
wrapper_pid=$!
for _ in $(seq 600); do
    [ ! -s "$tmp/display" ] || break
    kill -0 "$wrapper_pid" 2>/dev/null || { cat "$tmp/err"; fail "private-xvfb ended"; }
    sleep 0.05
done
number=$(head -n1 "$tmp/display")
[ -n "$number" ] || { cat "$tmp/err"; fail "no display was handed on"; }
[ "$number" != 9999 ] || fail "the display of a server that does not serve it was handed on"
grep -q "9999 is another server's or does not answer" "$tmp/err" || { cat "$tmp/err"; fail "the skip is not said"; }
[ "$(DISPLAY=":$number" xdotool getdisplaygeometry)" = "320 200" ] ||
    fail "display :$number is not the server that was asked for"
stand_in=$(cat "$tmp/stand-in.pid")
! kill -0 "$stand_in" 2>/dev/null || fail "the server not taken still runs"

kill "$wrapper_pid"
wait "$wrapper_pid" || true
wrapper_pid=""
# The server itself is gone (its display may already be another test's server's).
server=$(cat "$tmp/server.pid")
for _ in $(seq 200); do
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
! kill -0 "$server" 2>/dev/null || fail "the server on :$number outlived private-xvfb"
echo "private-xvfb: a display not its own passed over, the server ended with it"
