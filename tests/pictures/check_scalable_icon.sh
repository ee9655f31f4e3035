#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check_scalable_icon.sh ICONS_DIR: the scalable icon is the drawing of the PNG sizes that show
# every detail (128 and 256 pixels): rendered by librsvg at each of those sizes, it differs from
# that PNG by no more than the edges' smoothing does (a root mean square of 2 % of full scale;
# a missing lamp or knob, another trace or colour is several times that).
set -euo pipefail
icons=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for size in 128 256; do
    rsvg-convert -w "$size" -h "$size" "$icons/vetrel.svg" -o "$tmp/svg.png"
    [ "$(identify -format '%wx%h' "$tmp/svg.png")" = "${size}x${size}" ] ||
        { echo "FAIL: the SVG did not render at $size"; exit 1; }
    # compare prints "ABSOLUTE (NORMALISED)" on standard error and exits 1 when they differ.
    report=$(compare -metric RMSE "$tmp/svg.png" "$icons/vetrel_$size.png" null: 2>&1 || true)
    rmse=$(sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p' <<<"$report")
    [ -n "$rmse" ] || { echo "FAIL: compare: $report"; exit 1; }
    awk -v d="$rmse" 'BEGIN { exit !(d <= 0.02) }' ||
        { echo "FAIL: at $size pixels the SVG differs from the PNG by $rmse"; exit 1; }
    echo "$size pixels: root mean square difference $rmse"
done
