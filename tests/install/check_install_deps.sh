#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_install_deps.sh SCRIPT: tools/install-deps against stand-ins for dpkg-query, apt-get,
# apt-cache, sudo, id and sleep, which play a machine's states and record how they are called:
# what counts as installed, what is installed and how it is announced, the wait for another
# package manager's lock, the way without sudo, a dry run and a failing apt. Installs nothing.
# The stand-ins' bodies are scripts of their own, in single quotes: their $ expands when they run.
# shellcheck disable=SC2016
set -euo pipefail
script=$(readlink -f "$1")
here=$(dirname "$0")
source "$here/common.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The tree the script runs in: its own copy and two lists sharing a package.
mkdir -p "$tmp/tree/tools/packages"
install -m 755 "$script" "$tmp/tree/tools/install-deps"
printf '# comment\nalpha\nbeta  # trailing comment\n\ngamma\n' >"$tmp/tree/tools/packages/one.txt"
printf 'gamma\ndelta\n' >"$tmp/tree/tools/packages/two.txt"
# The lists of the everyday commands, which a user without sudo asks for at once.
printf 'alpha\nepsilon\n' >"$tmp/tree/tools/packages/run.txt"
printf 'zeta\n' >"$tmp/tree/tools/packages/test.txt"

# Only the stand-ins and the few real tools the script uses are on the PATH, so that a sudo
# installed on this machine, or its absence, plays no part.
bin="$tmp/bin"
mkdir "$bin"
for tool in bash sh env awk sed grep tail head wc fold mktemp date cat rm dirname seq; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
done
stub() {
    printf '#!/bin/bash\n%s\n' "$2" >"$bin/$1"
    chmod +x "$bin/$1"
}
state="$tmp/state"
# dpkg-query -W -f=... PKG...: "PKG STATUS" for each package the machine has.
stub dpkg-query 'shift 2; for p in "$@"; do grep "^$p " "'"$state"'/dpkg" || echo "dpkg-query: no packages found matching $p" >&2; done; true'
stub id '[ "$1" = -u ] && cat "'"$state"'/uid"'
stub sleep 'echo "sleep $*" >>"'"$state"'/calls"'
# sudo: -n true succeeds when the user needs no password; anything else runs as given, with
# only the standard descriptors, as sudo passes them.
stub sudo 'echo "sudo $*" >>"'"$state"'/calls"
case "$1" in -n) [ -f "'"$state"'/nopasswd" ]; exit ;; -v) exit 1 ;; esac
exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-
exec "$@"'
stub apt-cache 'echo "apt-cache $*" >>"'"$state"'/calls"; cat "'"$state"'/sizes"'
# apt-get: its status lines go to the descriptor that APT::Status-Fd names, as apt's do; a
# script of a package writes to the standard output, which must stay open.
stub apt-get 'echo "apt-get $*" >>"'"$state"'/calls"
args=" $* "
status_fd=$(sed -n "s/.*APT::Status-Fd=\([0-9]*\).*/\1/p" <<<"$args")
status() { [ -n "$status_fd" ] && echo "$1" >&"$status_fd"; }
if [[ $args == *" update "* ]]; then
    locked=$(cat "'"$state"'/locked")
    if [ "$locked" -gt 0 ]; then
        echo $((locked - 1)) >"'"$state"'/locked"
        echo "Reading package lists..."
        echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)"
        echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
        exit 100
    fi
    status "dlstatus:1:0.0000:Retrieving file 1 of 4"
    echo "Get:1 http://deb.example/debian bookworm InRelease [151 kB]"
    status "dlstatus:4:100.0000:Retrieving file 4 of 4"
elif [[ $args == *" -s "* ]]; then
    cat "'"$state"'/simulation"
elif [[ $args == *" --print-uris "* ]]; then
    echo "'"'"'http://deb.example/a.deb'"'"' a.deb 120000000 MD5Sum:0"
    echo "'"'"'http://deb.example/b.deb'"'"' b.deb 100000000 MD5Sum:0"
else
    for i in $(seq 0 99); do
        status "dlstatus:$i:$i.0000:Retrieving file $i of 100"
        echo "Get:$i http://deb.example/debian bookworm/main amd64 package$i"
    done
    for i in $(seq 0 599); do
        echo "Selecting previously unselected package package$i."
        echo "Unpacking package$i ..."
        status "pmstatus:package$i:amd64:$((i / 6)).0000:Installing package$i (amd64)"
        echo "Setting up package$i ..." || exit 1
    done
    cat "'"$state"'/install_tail"
    [ "$(cat "'"$state"'/install_status")" -eq 0 ] ||
        status "pmerror:package7:amd64:95.0000:installed package7:amd64 package post-installation script subprocess returned error exit status 1"
    exit "$(cat "'"$state"'/install_status")"
fi'

# machine UID DPKG_LINES...: a fresh machine state for one case.
machine() {
    rm -rf "$state"
    mkdir "$state"
    echo "$1" >"$state/uid"
    shift
    printf '%s\n' "$@" >"$state/dpkg"
    echo 0 >"$state/locked"
    echo 0 >"$state/install_status"
    : >"$state/install_tail"
    : >"$state/calls"
    # Three packages with what they pull in: 220 MB to fetch, 1,757,814 KiB (1.8 GB) unpacked;
    # one of them an upgrade, which the simulation writes with the old version in brackets.
    printf '%s\n' 'Inst alpha (1.0 Debian:12 [amd64])' 'Inst libalpha [0.9] (1.0 Debian:12 [amd64])' \
        'Inst gamma (2.0 Debian:12 [all])' 'Conf alpha (1.0 Debian:12 [amd64])' >"$state/simulation"
    printf '%s\n' 'Package: alpha' 'Installed-Size: 500000' '' 'Package: libalpha' \
        'Installed-Size: 1178907' '' 'Package: gamma' 'Installed-Size: 78907' >"$state/sizes"
}

# run LISTS...: the script in its tree, on no terminal; its status, output and errors.
run() {
    status=0
    (cd "$tmp/tree" && PATH="$bin" TMPDIR="$tmp" tools/install-deps "$@" </dev/null \
        >"$tmp/out" 2>"$tmp/err") || status=$?
}
calls() { grep -c "$1" "$state/calls" || true; }
show() { echo "--- output:"; cat "$tmp/out"; echo "--- errors:"; cat "$tmp/err"; }

# Whatever state dpkg has a package in once its files are there counts as installed: no apt.
machine 0 "alpha installed" "beta triggers-pending" "gamma triggers-awaited" "delta unpacked"
run one two
[ "$status" -eq 0 ] || { show; fail "all present: status $status"; }
[ "$(calls apt-get)" -eq 0 ] || { show; fail "all present, yet apt-get was called"; }
grep -q "not finished setting up delta" "$tmp/out" || { show; fail "no note on the unpacked delta"; }
machine 0 "alpha config-files" "alpha installed" "beta half-configured" "gamma installed"
run one
{ [ "$status" -eq 0 ] && [ "$(calls apt-get)" -eq 0 ]; } || { show; fail "a half-configured package counted as missing"; }

# As root: what is missing (absent, only its configuration files left, or its unpacking cut
# short, for every architecture it has), each once, named first, then counted and sized, then installed with a few lines of progress for apt's 2,600.
machine 0 "beta installed" "gamma config-files" "gamma not-installed" "delta half-installed"
run one two
[ "$status" -eq 0 ] || { show; fail "installing as root: status $status"; }
grep -qx "  alpha gamma delta" "$tmp/out" || { show; fail "the missing packages are not named once each"; }
grep -qxF "To install: 3 packages with their dependencies, 220 MB to download, 1.8 GB on disk." \
    "$tmp/out" || { show; fail "no summary of what is installed"; }
grep -q "^apt-get .*DPkg::Lock::Timeout=[1-9][0-9]* .*install -y -q alpha gamma delta\$" "$state/calls" ||
    { cat "$state/calls"; fail "apt-get install was not called, waiting for dpkg's lock, on the missing"; }
[ "$(calls sudo)" -eq 0 ] || fail "root went through sudo"
[ "$(wc -l <"$tmp/out")" -le 10 ] || { show; fail "more than ten lines of output"; }
{ grep -qxF "  packages: downloading 0% 25% 50% 75%" "$tmp/out" &&
    grep -qxF "  packages: installing 0% 25% 50% 75%" "$tmp/out"; } || { show; fail "no progress lines"; }
ls "$tmp"/vetrel-install-deps.* >/dev/null 2>&1 && fail "the log of a successful run is left behind"

# Another apt holds the package lists' lock twice: waited for, said once, then done.
machine 0 "beta installed"
echo 2 >"$state/locked"
run one
[ "$status" -eq 0 ] || { show; fail "waiting for the lock: status $status"; }
[ "$(calls 'apt-get.* update')" -eq 3 ] || { cat "$state/calls"; fail "update not tried three times"; }
[ "$(calls '^sleep')" -eq 2 ] || { cat "$state/calls"; fail "no wait between the tries"; }
[ "$(grep -c "waiting for another package manager to finish: It is held by process 4242 (apt-get)" \
    "$tmp/out")" -eq 1 ] || { show; fail "the wait is not said once"; }

# A user without sudo, or whose sudo needs a password with no terminal to type it: the
# administrator's way, naming the lists and the packages of every everyday command (those of
# run.txt and test.txt too, even when only one and two were asked for) in one command that
# fetches the package lists first, and nothing installed.
for case in "no sudo" "sudo without a terminal"; do
    machine 1000 "beta installed"
    [ "$case" = "no sudo" ] && mv "$bin/sudo" "$bin/sudo.off"
    run one two
    [ -f "$bin/sudo.off" ] && mv "$bin/sudo.off" "$bin/sudo"
    [ "$status" -eq 1 ] || { show; fail "$case: status $status"; }
    [ "$(calls apt-get)" -eq 0 ] || fail "$case: apt-get was called"
    for text in "Ask an administrator" \
        "tools/packages/one.txt tools/packages/two.txt tools/packages/run.txt tools/packages/test.txt" \
        "apt-get update && apt-get install -y alpha gamma delta epsilon zeta" "work without sudo"; do
        grep -qF "$text" "$tmp/err" || { show; fail "$case: the message lacks \"$text\""; }
    done
done
# --dry-run, by a user without sudo: what would be installed and how much, from the lists the
# machine has; nothing updated or installed.
machine 1000 "beta installed"
mv "$bin/sudo" "$bin/sudo.off"
run --dry-run one two
mv "$bin/sudo.off" "$bin/sudo"
[ "$status" -eq 0 ] || { show; fail "--dry-run: status $status"; }
grep -qxF "To install: 3 packages with their dependencies, 220 MB to download, 1.8 GB on disk." \
    "$tmp/out" || { show; fail "--dry-run: no summary"; }
! grep -Eq 'apt-get .*( update| install -y)' "$state/calls" ||
    { cat "$state/calls"; fail "--dry-run updated or installed"; }

# With sudo that needs no password, apt runs through it.
machine 1000 "beta installed"
touch "$state/nopasswd"
run one
[ "$status" -eq 0 ] || { show; fail "through sudo: status $status"; }
grep -q '^sudo env .*apt-get .* install -y -q alpha gamma$' "$state/calls" ||
    { cat "$state/calls"; fail "apt-get install not run through sudo"; }
grep -qxF "  packages: installing 0% 25% 50% 75%" "$tmp/out" || { show; fail "no progress through sudo"; }

# apt fails: its status, its last lines and the kept log.
machine 0 "beta installed"
echo 100 >"$state/install_status"
echo "E: Sub-process /usr/bin/dpkg returned an error code (1)" >"$state/install_tail"
run one
[ "$status" -eq 100 ] || { show; fail "a failing apt-get gave status $status"; }
grep -qF "E: Sub-process /usr/bin/dpkg returned an error code (1)" "$tmp/err" ||
    { show; fail "apt's error is not shown"; }
grep -qxF "  error: package7:amd64: installed package7:amd64 package post-installation script subprocess returned error exit status 1" \
    "$tmp/out" || { show; fail "the failing package is not named as it fails"; }
log=$(sed -n 's/.*(all of them in \(.*\)):$/\1/p' "$tmp/err")
{ [ -n "$log" ] && grep -q "Setting up package599" "$log"; } || { show; fail "apt's output not kept in a log"; }
echo "install-deps: present states, announced installs, lock waits, no-sudo route, apt failures"
