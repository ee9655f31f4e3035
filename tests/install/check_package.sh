#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_package.sh SOURCE_DIR APP_ID VERSION SANITIZE: the Debian package as a packager makes it:
# SOURCE_DIR's committed state cloned afresh, `make deb` there in one command (the package's own
# build folder, Debian's flags, no tests), then the .deb read back (check_deb.sh), checked by
# lintian with no error and no warning, unpacked into a throwaway root, and its launcher started
# from /tmp on a private X server: the bench's main window with both lit pictures. Then
# `cmake --install` of a build folder only configured must build what it installs, and ./run.sh
# on a terminal must stop quietly at Ctrl+C. Touches
# nothing outside its temporary folder. Skipped (77) where SOURCE_DIR is no git checkout, and in
# the sanitizer build, whose own flags the package does not use: the plain build's run checks it.
set -euo pipefail
source_dir=$1
app_id=$2
version=$3
sanitize=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
source "$here/x_session.sh"

case "$sanitize" in
    ON | TRUE | YES | 1)
        echo "skipped: the package is built with Debian's flags, not this build's sanitizers"
        exit 77
        ;;
esac
commit=$(git -C "$source_dir" rev-parse --verify -q HEAD) ||
    { echo "skipped: $source_dir is not a git checkout"; exit 77; }
[ -z "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ] ||
    echo "note: changes not committed in $source_dir are not part of the clone"

# The clone is made and run as from a terminal: not as part of a make that runs these tests.
unset MAKEFLAGS MAKELEVEL MFLAGS

tmp=$(mktemp -d)
cleanup() {
    [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

git clone --quiet --no-checkout "$source_dir" "$tmp/clone"
git -C "$tmp/clone" checkout --quiet --detach "$commit"

# At most four compilers: the other tests run beside this one.
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
make -C "$tmp/clone" deb JOBS="$jobs" >"$tmp/deb.log" 2>&1 || { cat "$tmp/deb.log"; fail "make deb"; }
deb="$tmp/clone/build-deb/vetrel_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { cat "$tmp/deb.log"; fail "make deb made no $deb"; }

bash "$here/check_deb.sh" "$deb" "$app_id" "$version" "$tmp/root"

# Every tag at the levels error and warning fails; the informational ones are listed.
lintian -I --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 ||
    { cat "$tmp/lintian.log"; fail "lintian"; }
grep -E '^[EW]: ' "$tmp/lintian.log" && fail "lintian reports the tags above"
grep -E '^[IPX]: ' "$tmp/lintian.log" || true

# The launcher from the unpacked package, typed as `vetrel` in /tmp: found on the PATH.
start_x_server
start_in /tmp PATH="$tmp/root/usr/bin:$PATH" vetrel
expect_main_window "the packaged launcher started from /tmp"
stop

# An installation from a folder that was configured and never built builds it first. The folder
# is configured as `make run` configures it, so that ./run.sh below builds nothing more.
no_tests=(-DVETREL_TESTS=OFF -DVETREL_BENCHMARKS=OFF)
cmake -S "$tmp/clone" -B "$tmp/clone/build-fresh" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVETREL_SANITIZE=OFF "${no_tests[@]}" >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log"; fail "cmake"; }
CMAKE_BUILD_PARALLEL_LEVEL=$jobs cmake --install "$tmp/clone/build-fresh" --prefix "$tmp/prefix" \
    >>"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "cmake --install of a fresh build"; }
diff <(expected_files "$app_id") <(cd "$tmp/prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) ||
    fail "installed files differ from the expected list (< expected, > installed)"

# ./run.sh on a terminal, in a session without a runtime folder, stopped by Ctrl+C once the bench
# shows: no complaint from Qt about the runtime folder, no error from make, a private folder.
status=0
env -u XDG_RUNTIME_DIR DISPLAY="$display" ASAN_OPTIONS="$asan_options" \
    python3 "$here/interrupt_in_terminal.py" "$tmp/clone/run.sh" BUILD_DIR=build-fresh \
    CMAKE_ARGS="${no_tests[*]}" >"$tmp/run.log" 2>&1 || status=$?
[ "$status" -ne 3 ] || { cat "$tmp/run.log"; fail "./run.sh showed no window"; }
[ "$status" -eq 0 ] || [ "$status" -eq 130 ] ||
    { cat "$tmp/run.log"; fail "./run.sh ended with status $status after Ctrl+C"; }
! grep -E 'make(\[[0-9]+\])?: \*\*\*|XDG_RUNTIME_DIR' "$tmp/run.log" ||
    fail "./run.sh reported the above when stopped by Ctrl+C"
[ "$(stat -c %a "$tmp/clone/build-fresh/xdg-runtime")" = 700 ] ||
    fail "the run's runtime folder is not private to its owner"
echo "a fresh clone's make deb gives a lintian-clean package whose launcher starts the bench;"
echo "cmake --install of a fresh build folder builds and installs every file; ./run.sh stops quietly"
