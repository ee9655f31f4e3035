#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_rooms.sh LAB_DIR: each room of vetrel-lab includes only its own headers and those of the
# rooms it may use, so that the include arrows run one way:
# common <- measurements <- answers <- student, figures <- report; common <- outputs; all of them
# <- commands.
set -euo pipefail
lab=$1
declare -A may=(
    [common]=""
    [measurements]="common"
    [answers]="common measurements"
    [student]="common measurements answers"
    [figures]="common measurements"
    [report]="common measurements answers student figures"
    [outputs]="common"
    [commands]="common measurements answers student figures report outputs"
)
status=0
for room in "${!may[@]}"; do
    [ -d "$lab/$room" ] || { echo "no room $room in $lab"; status=1; continue; }
    while IFS= read -r line; do
        file=${line%%:*}
        used=$(sed -E 's|.*#include "lab/([^/"]+)/.*|\1|' <<<"$line")
        if [ "$used" != "$room" ] && ! grep -qw -- "$used" <<<"${may[$room]}"; then
            echo "$file includes lab/$used/, which $room may not use"
            status=1
        fi
    done < <(grep -H '#include "lab/' "$lab/$room"/*.h "$lab/$room"/*.cpp || true)
done
# Every source of lab/ lies in a room, but the program's entry.
for file in "$lab"/*.h "$lab"/*.cpp; do
    [ -e "$file" ] || continue
    [ "$(basename "$file")" = main.cpp ] || { echo "$file lies in no room"; status=1; }
done
exit $status
