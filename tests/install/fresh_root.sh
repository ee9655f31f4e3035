#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# fresh_root.sh [ROOT]: a newcomer's first steps on a brand-new Debian 12, checked by hand, as
# root; not part of the test suite, since it fetches the whole toolchain from the Debian archive
# (about 300 MB) and takes about four minutes on fifteen cores. In a root made by debootstrap at ROOT (minbase with
# git and sudo only; default /var/tmp/vetrel-fresh-root, replaced), with a clone of this tree's
# committed state in the home of an ordinary user who may use sudo:
#   - what the package step announces for ./run.sh and for ./test.sh (install-deps --dry-run);
#   - ./run.sh without a display, which says so before it installs anything;
#   - the packages of ./run.sh installed (tools/install-deps run), then `make deb`, which must
#     install the rest it needs itself, and the package installed with apt from the user's home
#     (mode 0700), its vetrel-lab run;
#   - make install into a prefix of the user's and make uninstall, without sudo.
# Everything it mounts in ROOT is unmounted on the way out; ROOT stays for a look.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
root=${1:-/var/tmp/vetrel-fresh-root}
[ "$(id -u)" -eq 0 ] || { echo "fresh_root.sh: run it as root" >&2; exit 2; }
"$source_dir/tools/install-deps" fresh-root
commit=$(git -C "$source_dir" rev-parse HEAD)

# The archive this machine installs from (its first Debian entry), else Debian's own.
mirror=$(grep -rhoE '(URIs:|^deb) +https?://[^ ]*/debian/?( |$)' /etc/apt/sources.list \
    /etc/apt/sources.list.d 2>/dev/null | awk '{ print $2; exit }' || true)
mirror=${mirror:-http://deb.debian.org/debian}

mounted=()
unmount_all() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" || umount -l "${mounted[i]}" || true
    done
}
trap unmount_all EXIT
mount_in() {
    mkdir -p "$root$2"
    mount "${@:3}" "$1" "$root$2"
    mounted+=("$root$2")
}

# A root left by an earlier run goes first, but never while anything is mounted in it.
if [ -e "$root" ]; then
    ! grep -q " $root/" /proc/mounts || { echo "something is still mounted below $root" >&2; exit 1; }
    rm -rf --one-file-system "$root"
fi
step() { echo "== $(date -u +%H:%M:%S) $*"; }

step "debootstrap: Debian 12 minbase with git and sudo from $mirror"
debootstrap --variant=minbase --include=git,sudo,ca-certificates bookworm "$root" "$mirror" \
    >/tmp/vetrel-fresh-root-debootstrap.log 2>&1 ||
    { tail -n 30 /tmp/vetrel-fresh-root-debootstrap.log; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf"
# sudo looks the host's name up.
echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"
mount_in proc /proc -t proc
mount_in /dev /dev --bind
mount_in /dev/pts /dev/pts --bind

# An ordinary user with sudo (without a password: nobody is there to type it), a private home
# as many systems make them, the clone in it.
chroot "$root" useradd --create-home --shell /bin/bash student
chmod 0700 "$root/home/student"
echo "student ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/student"
git clone --quiet --no-checkout "$source_dir" "$root/home/student/vetrel"
git -C "$root/home/student/vetrel" checkout --quiet --detach "$commit"
chroot "$root" chown -R student:student /home/student/vetrel
as_student() {
    chroot "$root" runuser -u student -- env -i HOME=/home/student USER=student LANG=C.UTF-8 \
        PATH=/usr/local/bin:/usr/bin:/bin bash -c "cd ~/vetrel && $1"
}

step "what the package steps announce (as root, from fresh package lists)"
chroot "$root" bash -c "cd /home/student/vetrel && tools/install-deps --dry-run run && \
    tools/install-deps --dry-run run test" | grep -E '^(To install|Vetrel needs)'

step "./run.sh without a display"
status=0
as_student ./run.sh >/tmp/vetrel-fresh-root-nodisplay.log 2>&1 || status=$?
cat /tmp/vetrel-fresh-root-nodisplay.log
{ [ "$status" -eq 1 ] && grep -q "needs a graphical session" /tmp/vetrel-fresh-root-nodisplay.log; } ||
    { echo "FAIL: ./run.sh without a display (status $status)"; exit 1; }

step "the packages of ./run.sh, as the user through sudo"
as_student "tools/install-deps run"
step "make deb with only those"
as_student "make deb JOBS=4" >/tmp/vetrel-fresh-root-deb.log 2>&1 ||
    { tail -n 40 /tmp/vetrel-fresh-root-deb.log; echo "FAIL: make deb"; exit 1; }
grep -E '^(Vetrel needs|  [a-z]|To install|Installed)' /tmp/vetrel-fresh-root-deb.log || true
step "the package installed from the user's home, and its vetrel-lab"
as_student "sudo apt-get install -y -q ./build-deb/vetrel_*.deb" >/tmp/vetrel-fresh-root-apt.log 2>&1 ||
    { tail -n 20 /tmp/vetrel-fresh-root-apt.log; echo "FAIL: apt install of the package"; exit 1; }
grep -i 'unsandboxed' /tmp/vetrel-fresh-root-apt.log || true
as_student "vetrel-lab --version && command -v vetrel"
as_student "dpkg-query -W -f='\${Depends}\n' vetrel | tr ',' '\n' | grep -c fonts-dejavu-extra"

step "make install and make uninstall into the user's own prefix, without sudo"
as_student "make install PREFIX=~/.local JOBS=4 >/tmp/install.log 2>&1 && ls ~/.local/bin && \
    make uninstall && [ -z \"\$(find ~/.local -type f)\" ] && [ ! -e build ]" ||
    { echo "FAIL: make install / make uninstall"; exit 1; }
step "done: a fresh Debian 12 root made the package with only what make deb installs; see $root"
