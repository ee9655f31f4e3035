#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_platform_conditionals.sh SOURCE_ROOT: no file of the program tests the system it is built
# for with the preprocessor. Where Linux, Windows and the browser differ, each has a file of its
# own that the build picks (platform/CMakeLists.txt, lab/CMakeLists.txt).
set -euo pipefail
root=$1
status=0
for folder in model platform screen panel reference pictures lab; do
    [ -d "$root/$folder" ] || { echo "no folder $folder in $root"; status=1; continue; }
done
if grep -rnE --include='*.h' --include='*.cpp' \
    '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif)\b.*\b(_WIN32|_WIN64|Q_OS_[A-Z0-9_]+|__EMSCRIPTEN__|__linux__|__unix__|__APPLE__|QT_CONFIG)\b' \
    "$root/model" "$root/platform" "$root/screen" "$root/panel" "$root/reference" \
    "$root/pictures" "$root/lab"; then
    echo "the lines above test the system with the preprocessor; give each system a file of its own"
    status=1
fi
exit $status
