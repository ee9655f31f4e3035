#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_package.sh STEP POINTER SOURCE_DIR APP_ID VERSION SANITIZE: the program as a newcomer or
# a packager meets it, from a fresh clone of SOURCE_DIR's committed state, in steps that CTest
# runs as tests of their own, so that each long one is named while it runs:
#   clone    the fresh clone, in a folder of /tmp that POINTER (a file) names to the others; as
#            root, handed to an ordinary user (nobody), as a clone in a user's home is;
#   deb      `make deb` in one command, every program it runs recorded and each found in a
#            package that the deb target's own lists bring (or in every Debian system); the .deb
#            read back (check_deb.sh), lintian, the unpacked launcher started from /tmp on a
#            private X server;
#   install  as an ordinary user: `cmake --install` of a folder only configured builds what it
#            installs; `make install` into a separate prefix, in a build folder of its own,
#            without tests, and `make uninstall` takes every file away again; as root (sudo make
#            install), over the user's clone, which stays the user's;
#   run      ./run.sh on a terminal without a runtime folder, stopped by Ctrl+C; without a
#            display, its plain message;
#   cleanup  the folder removed.
# Touches nothing outside its folder. Skipped (77) where SOURCE_DIR is no git checkout, and in the
# sanitizer build, whose own flags the package does not use: the plain build's run checks it.
set -euo pipefail
step=$1
pointer=$2
source_dir=$3
app_id=$4
version=$5
sanitize=$6
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
source "$here/x_session.sh"

case "$sanitize" in
    ON | TRUE | YES | 1)
        echo "skipped: the package is built with Debian's flags, not this build's sanitizers"
        exit 77
        ;;
esac
git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null ||
    { echo "skipped: $source_dir is not a git checkout"; exit 77; }

# The clone is made and run as from a terminal: not as part of a make that runs these tests.
unset MAKEFLAGS MAKELEVEL MFLAGS
# At most four compilers: the other tests run beside these.
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
# The ordinary user that a root run hands the clone to.
user_id=65534

if [ "$step" = clone ]; then
    if [ -f "$pointer" ]; then rm -rf "$(cat "$pointer")"; fi
    work=$(mktemp -d /tmp/vetrel-package.XXXXXX)
    echo "$work" >"$pointer"
    commit=$(git -C "$source_dir" rev-parse HEAD)
    [ -z "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ] ||
        echo "note: changes not committed in $source_dir are not part of the clone"
    git clone --quiet --no-checkout "$source_dir" "$work/clone"
    git -C "$work/clone" checkout --quiet --detach "$commit"
    mkdir "$work/home"
    if [ "$(id -u)" -eq 0 ]; then
        chmod 0755 "$work"
        chown -R "$user_id:$user_id" "$work/clone" "$work/home"
    fi
    echo "cloned $commit into $work/clone"
    exit 0
fi

[ -f "$pointer" ] || fail "no clone: the step install.package.clone did not run"
work=$(cat "$pointer")
clone="$work/clone"
tmp="$work/$step"
cleanup() {
    [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# fresh_folder: the step's own folder, empty, the ordinary user's.
fresh_folder() {
    rm -rf "$tmp"
    mkdir "$tmp"
    [ "$(id -u)" -ne 0 ] || chown "$user_id:$user_id" "$tmp"
}

# as_user COMMAND...: as the ordinary user who owns the clone (this user when not root), with
# a home of its own in the work folder. Run by root, the user's compiler cache is kept on the
# machine, as root's own is, so that a later run does not compile everything again.
user_cache=/var/cache/vetrel/ccache-package-test-user
as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        if [ ! -d "$user_cache" ]; then
            mkdir -p "$user_cache"
            chown "$user_id:$user_id" "$user_cache"
            chmod 0700 "$user_cache"
        fi
        setpriv --reuid=$user_id --regid=$user_id --clear-groups -- \
            env HOME="$work/home" USER=nobody LOGNAME=nobody CCACHE_DIR="$user_cache" \
            CCACHE_MAXSIZE=1G "$@"
    else
        env HOME="$work/home" "$@"
    fi
}

# installed_files PREFIX: every file below PREFIX, relative to it, sorted.
installed_files() {
    (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort
}

case "$step" in
deb)
    fresh_folder
    # Every program that `make deb` runs by name, recorded by a stand-in of the same name that
    # comes first on the PATH and runs the real one. The compilers and ccache are left as they
    # are (a stand-in would change what ccache hashes); CMake's cache names them afterwards.
    trace="$tmp/trace-bin"
    mkdir "$trace"
    IFS=: read -ra path_dirs <<<"$PATH"
    for dir in "${path_dirs[@]}"; do
        [ -d "$dir" ] || continue
        for program in "$dir"/*; do
            name=${program##*/}
            { [ -x "$program" ] && [ ! -d "$program" ] && [ ! -e "$trace/$name" ]; } || continue
            case "$name" in
                cc | c++ | gcc* | g++* | cpp* | clang* | *-linux-gnu-g* | ccache) continue ;;
                *\'* | *[[:space:]]*) continue ;;
            esac
            # The stand-in's text: its $ expands when it runs.
            # shellcheck disable=SC2016
            printf '#!/bin/sh\necho %s >>"$VETREL_TRACE"\nexec %s "$@"\n' "'$program'" "'$program'" \
                >"$trace/$name"
        done
    done
    chmod +x "$trace"/*
    : >"$tmp/called"
    chmod 0666 "$tmp/called"
    status=0
    PATH="$trace:$PATH" VETREL_TRACE="$tmp/called" make -C "$clone" deb JOBS="$jobs" \
        >"$tmp/deb.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || { cat "$tmp/deb.log"; fail "make deb"; }
    deb="$clone/build-deb/vetrel_${version}_$(dpkg --print-architecture).deb"
    [ -f "$deb" ] || { cat "$tmp/deb.log"; fail "make deb made no $deb"; }

    # What a fresh Debian 12 has (the packages of priority required, as debootstrap installs)
    # and what the deb target's lists bring with their dependencies: each program that ran must
    # come from one of them.
    lists=$(sed -n 's/^deb: DEPS = //p' "$clone/Makefile")
    [ -n "$lists" ] || fail "the Makefile's deb target names no package lists"
    wanted=()
    for list in $lists; do
        mapfile -t -O "${#wanted[@]}" wanted < <(sed 's/#.*//; s/[[:space:]]//g; /^$/d' \
            "$clone/tools/packages/$list.txt")
    done
    {
        dpkg-query -W -f='${Package} ${Priority} ${Essential}\n' |
            awk '$2 == "required" || $3 == "yes" { print $1 }'
        apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
            --no-replaces --no-enhances "${wanted[@]}" | sed -n 's/^\([^ <][^ :]*\).*/\1/p'
    } | LC_ALL=C sort -u >"$tmp/brought"
    sed -n 's/^CMAKE_\(CXX_COMPILER\|C_COMPILER\|AR\|RANLIB\|LINKER\|MAKE_PROGRAM\):[A-Z]*=\(\/.*\)/\2/p' \
        "$clone/build-deb/CMakeCache.txt" >>"$tmp/called"
    grep -q '/file$' "$tmp/called" ||
        fail "make deb ran no file: the record of what it runs is incomplete"
    while read -r program; do
        real=$(readlink -f "$program")
        case "$real" in "$clone"/* | "$work"/*) continue ;; esac
        owner=$(dpkg -S "$real" 2>/dev/null || dpkg -S "${real#/usr}" 2>/dev/null) ||
            fail "make deb ran $program ($real), which no package holds"
        owner=$(grep -v '^diversion' <<<"$owner" | head -n1 | sed 's/: .*//; s/, .*//; s/:[a-z0-9]*$//')
        grep -qx "$owner" "$tmp/brought" ||
            fail "make deb runs $program, from $owner, which neither a fresh Debian 12 nor the" \
                "deb target's lists ($lists) bring"
    done < <(LC_ALL=C sort -u "$tmp/called")
    echo "make deb ran $(LC_ALL=C sort -u "$tmp/called" | wc -l) programs, each from a package its lists bring"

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
    echo "a fresh clone's make deb gives a lintian-clean package whose launcher starts the bench"
    ;;

install)
    fresh_folder
    # An installation from a folder that was configured and never built builds it first. The
    # folder is configured as make install configures its own, which then builds nothing more.
    as_user cmake -S "$clone" -B "$clone/build-install" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVETREL_TESTS=OFF -DVETREL_BENCHMARKS=OFF -DVETREL_SANITIZE=OFF >"$tmp/cmake.log" 2>&1 ||
        { cat "$tmp/cmake.log"; fail "cmake"; }
    as_user env CMAKE_BUILD_PARALLEL_LEVEL="$jobs" cmake --install "$clone/build-install" \
        --prefix "$tmp/cmake-prefix" >"$tmp/cmake-install.log" 2>&1 ||
        { cat "$tmp/cmake-install.log"; fail "cmake --install of a fresh build"; }
    diff <(expected_files "$app_id") <(installed_files "$tmp/cmake-prefix") ||
        fail "cmake --install: files differ from the expected list (< expected, > installed)"

    # A prefix this user may not write: said before anything is built, with the ways that work.
    if [ "$(id -u)" -ne 0 ]; then
        mkdir -m 0555 "$tmp/locked"
        status=0
        as_user make -C "$clone" install PREFIX="$tmp/locked/usr" JOBS="$jobs" >"$tmp/locked.log" 2>&1 ||
            status=$?
        { [ "$status" -ne 0 ] && grep -q "not writable" "$tmp/locked.log" &&
            grep -qF "make install PREFIX=~/.local" "$tmp/locked.log" &&
            grep -qF "sudo make install" "$tmp/locked.log"; } ||
            { cat "$tmp/locked.log"; fail "make install into a folder not writable: status $status"; }
        ! grep -q "Building\|Maybe need administrative" "$tmp/locked.log" ||
            { cat "$tmp/locked.log"; fail "make install built or tried to copy before saying so"; }
    fi

    # make install into a prefix of the user's (its name with a blank, made by the install, its
    # bin there before with a tool of the user's in it), then make uninstall: nothing of it is
    # left, not even the folders it made; the user's bin and tool stay.
    prefix="$tmp/my prefix"
    other="$tmp/other prefix"
    as_user mkdir -p "$other/bin"
    as_user touch "$other/bin/users-own-tool"
    as_user make -C "$clone" install PREFIX="$prefix" JOBS="$jobs" >"$tmp/make-install.log" 2>&1 ||
        { cat "$tmp/make-install.log"; fail "make install PREFIX=$prefix"; }
    diff <(expected_files "$app_id") <(installed_files "$prefix") ||
        fail "make install: files differ from the expected list (< expected, > installed)"
    [ ! -e "$clone/build" ] || fail "make install made the build folder of ./run.sh and ./test.sh"
    { [ ! -e "$clone/build-install/tests" ] && [ ! -e "$clone/build-install/bench" ]; } ||
        fail "make install configured the tests or the benchmarks"
    grep -q 'ninja: no work to do' "$tmp/make-install.log" ||
        { cat "$tmp/make-install.log"; fail "make install rebuilt what cmake --install had built"; }
    # A second prefix, installed to after the first: both are in the lists.
    as_user make -C "$clone" install PREFIX="$other" JOBS="$jobs" >"$tmp/make-install-2.log" 2>&1 ||
        { cat "$tmp/make-install-2.log"; fail "make install PREFIX=$other"; }
    as_user make -C "$clone" uninstall >"$tmp/uninstall.log" 2>&1 ||
        { cat "$tmp/uninstall.log"; fail "make uninstall"; }
    [ ! -e "$prefix" ] || fail "make uninstall left in the prefix it made: $(cd "$prefix" && find . | tr '\n' ' ')"
    left=$(cd "$other" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
    [ "$left" = "./bin ./bin/users-own-tool " ] ||
        fail "make uninstall of the second prefix left $left instead of the user's bin and tool"
    as_user make -C "$clone" uninstall >"$tmp/uninstall-again.log" 2>&1 ||
        { cat "$tmp/uninstall-again.log"; fail "a second make uninstall failed"; }
    grep -q "Nothing to uninstall" "$tmp/uninstall-again.log" ||
        { cat "$tmp/uninstall-again.log"; fail "a second make uninstall did not say there is nothing"; }

    if [ "$(id -u)" -eq 0 ]; then
        # sudo make install in the user's clone: installed, and every file of the clone still the
        # user's (the package step's folder aside, which a root run makes beside these).
        make -C "$clone" install PREFIX="$tmp/system" JOBS="$jobs" >"$tmp/root-install.log" 2>&1 ||
            { cat "$tmp/root-install.log"; fail "make install as root"; }
        diff <(expected_files "$app_id") <(installed_files "$tmp/system") ||
            fail "make install as root: files differ from the expected list"
        taken=$(find "$clone" -path "$clone/build-deb" -prune -o ! -uid "$user_id" -print | head)
        [ -z "$taken" ] || fail "make install as root left files in the clone not the user's: $taken"
        # Then the user's own install, then sudo make uninstall: both installs are gone.
        as_user make -C "$clone" install PREFIX="$prefix" JOBS="$jobs" >"$tmp/make-install-3.log" 2>&1 ||
            { cat "$tmp/make-install-3.log"; fail "make install PREFIX=$prefix after root's"; }
        make -C "$clone" uninstall >"$tmp/root-uninstall.log" 2>&1 ||
            { cat "$tmp/root-uninstall.log"; fail "make uninstall as root"; }
        [ ! -e "$tmp/system" ] || fail "make uninstall as root left: $(cd "$tmp/system" && find . | tr '\n' ' ')"
        [ ! -e "$prefix" ] || fail "make uninstall as root left the user's install: $(cd "$prefix" && find . | tr '\n' ' ')"
    else
        echo "not root: make install as root over a user's clone not tried"
    fi
    echo "make install and make uninstall, in a build folder of their own, leave the clone the user's"
    ;;

run)
    fresh_folder
    # Without a display: said at once and plainly, before anything is installed or built.
    status=0
    (cd "$clone" && as_user env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ./run.sh) \
        >"$tmp/no-display.log" 2>&1 || status=$?
    [ "$status" -eq 1 ] || { cat "$tmp/no-display.log"; fail "./run.sh without a display: status $status"; }
    { grep -q "needs a graphical session" "$tmp/no-display.log" &&
        grep -q "vetrel-lab" "$tmp/no-display.log"; } ||
        { cat "$tmp/no-display.log"; fail "./run.sh without a display does not say so"; }
    ! grep -Ei 'make(\[[0-9]+\])?: \*\*\*|Aborted|qt\.qpa' "$tmp/no-display.log" ||
        fail "./run.sh without a display reported the above"

    # ./run.sh on a terminal, in a session without a runtime folder, stopped by Ctrl+C once the
    # bench shows: no complaint from Qt about the runtime folder, no error from make, a private
    # folder. It uses the install step's build folder, configured as make run configures.
    start_x_server
    status=0
    as_user env -u XDG_RUNTIME_DIR DISPLAY="$display" ASAN_OPTIONS="$asan_options" \
        python3 "$clone/tests/install/interrupt_in_terminal.py" "$clone/run.sh" BUILD_DIR=build-install \
        CMAKE_ARGS="-DVETREL_TESTS=OFF -DVETREL_BENCHMARKS=OFF" >"$tmp/run.log" 2>&1 || status=$?
    [ "$status" -ne 3 ] || { cat "$tmp/run.log"; fail "./run.sh showed no window"; }
    [ "$status" -eq 0 ] || [ "$status" -eq 130 ] ||
        { cat "$tmp/run.log"; fail "./run.sh ended with status $status after Ctrl+C"; }
    ! grep -E 'make(\[[0-9]+\])?: \*\*\*|XDG_RUNTIME_DIR' "$tmp/run.log" ||
        fail "./run.sh reported the above when stopped by Ctrl+C"
    [ "$(stat -c %a "$clone/build-install/xdg-runtime")" = 700 ] ||
        fail "the run's runtime folder is not private to its owner"
    echo "./run.sh says plainly that it needs a display, and stops quietly at Ctrl+C"
    ;;

cleanup)
    rm -rf "$work" "$pointer"
    ;;

*) fail "no step $step" ;;
esac
