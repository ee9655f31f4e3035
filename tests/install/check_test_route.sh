#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_test_route.sh SOURCE_DIR: the test command never passes without running the suite.
#   - A build folder that ./run.sh configured before the test frameworks were installed (so that
#     the tests were stored off) gets them back from `make test`, whose configuration asks for
#     them by name; asked for while GoogleTest is still missing, the configuration fails and says
#     which packages it needs.
#   - `make test` tells ctest that finding no test is a failure: a ctest that finds none (a
#     stand-in here, which plays ctest's own "No tests were found!!!") fails the command.
set -euo pipefail
source_dir=$(readlink -f "$1")
source "$(dirname "$0")/common.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset MAKEFLAGS MAKELEVEL MFLAGS

# ./run.sh on a machine without GoogleTest and Google Benchmark: the tests are stored off.
build="$tmp/build"
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$tmp/first.log" 2>&1 ||
    { cat "$tmp/first.log"; fail "configuring without the test frameworks"; }
grep -qx 'VETREL_TESTS:BOOL=OFF' "$build/CMakeCache.txt" || fail "the tests were not stored off"

# The tests asked for while GoogleTest is still missing: a failure that names the packages.
status=0
cmake -S "$source_dir" -B "$build" -DVETREL_TESTS=ON >"$tmp/missing.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || { cat "$tmp/missing.log"; fail "tests asked for without GoogleTest: configured"; }
{ grep -q "GoogleTest is not installed" "$tmp/missing.log" && grep -q "tools/packages/test.txt" "$tmp/missing.log"; } ||
    { cat "$tmp/missing.log"; fail "the failed configuration does not say what is missing"; }

# make test in that folder, once the frameworks are there (the stand-in for the disabled lookup
# is taken back): its configuration turns the tests on. cmake's build step and ctest are
# stand-ins that record what they were asked; ctest finds no test, as in the stale folder.
bin="$tmp/bin"
mkdir "$bin"
real_cmake=$(command -v cmake)
cat >"$bin/cmake" <<STUB
#!/bin/bash
if [ "\$1" = --build ]; then echo "cmake \$*" >>"$tmp/calls"; exit 0; fi
exec "$real_cmake" "\$@" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=OFF
STUB
cat >"$bin/ctest" <<STUB
#!/bin/bash
echo "ctest \$*" >>"$tmp/calls"
echo "No tests were found!!!"
for arg; do [ "\$arg" != --no-tests=error ] || exit 8; done
exit 0
STUB
chmod +x "$bin/cmake" "$bin/ctest"
: >"$tmp/calls"
status=0
PATH="$bin:$PATH" make -C "$source_dir" test BUILD_DIR="$build" >"$tmp/make.log" 2>&1 || status=$?
grep -qx 'VETREL_TESTS:BOOL=ON' "$build/CMakeCache.txt" ||
    { cat "$tmp/make.log"; fail "make test kept the tests off in a folder configured without them"; }
grep -qx 'VETREL_BENCHMARKS:BOOL=ON' "$build/CMakeCache.txt" ||
    { cat "$tmp/make.log"; fail "make test kept the benchmarks off in a folder configured without them"; }
grep -q '^ctest ' "$tmp/calls" || { cat "$tmp/make.log"; fail "make test ran no ctest"; }
[ "$status" -ne 0 ] || { cat "$tmp/make.log"; fail "make test passed with no test found"; }
echo "make test: the tests of a folder configured without them, and no test found is a failure"
