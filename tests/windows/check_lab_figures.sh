#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# vetrel-lab.exe's figures carry their text when nothing names a fonts folder, as on a Windows
# computer, where the program finds the system's own fonts folder:
#   tests/windows/check_lab_figures.sh VETREL-LAB.EXE WINE_PREFIX
# The PDFs are read back with poppler: their fonts embedded, their text there. The PNG figures
# (the plot, the annotated oscillogram) are the same pixels as those drawn with the fonts folder
# named explicitly; the five figures inside the HTML key are SVG, the same either way. A fonts
# folder without fonts makes the run fail (check_lab_fonts.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
lab="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
prefix="$2"
"$root/tools/windows/wine-server" "$prefix" start
prefix="$(cd "$prefix" && pwd)"

tmp="$(mktemp -d /tmp/vetrel-lab-figures-XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/default" "$tmp/named"
fail() { echo "FAIL: $*" >&2; exit 1; }

# vetrel-lab.exe in folder $1 with arguments $3...; $2 is the fonts folder to name, or "" for
# none. Wine gives the program no QT_* variable of the caller's: WINEQT_* ones reach it renamed.
lab() {
  local dir="$1" fonts="$2"
  shift 2
  (cd "$tmp/$dir" && env -u WINEQT_QPA_FONTDIR -u QT_QPA_FONTDIR \
     ${fonts:+WINEQT_QPA_FONTDIR="$fonts"} \
     WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all \
     WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" LC_ALL=C.UTF-8 \
     /usr/lib/wine/wine64 "$lab" "$@" </dev/null)
}
figures() { # DIR FONTS: every figure of the test, drawn in DIR
  lab "$1" "$2" report --output key.pdf --group "РТ-31" --student "Иванов И." >/dev/null
  lab "$1" "$2" report --output key.html >/dev/null
  lab "$1" "$2" characteristic --device limiter,compressor --plot plot.pdf >/dev/null
  lab "$1" "$2" characteristic --device limiter,compressor --plot plot.png >/dev/null
  lab "$1" "$2" scope --annotate --output scope.png >/dev/null
}
figures default ""
figures named 'C:\vetrel-fonts'

echo "== the PDFs embed their fonts and hold their text"
for pdf in key.pdf plot.pdf; do
  fonts="$(pdffonts "$tmp/default/$pdf" | tail -n +3)"
  [ -n "$fonts" ] || fail "$pdf holds no font"
  # The column "emb" of every font says yes.
  if awk '{ if ($(NF-4) != "yes") bad = 1 } END { exit !bad }' <<<"$fonts"; then
    fail "$pdf has fonts that are not embedded: $fonts"
  fi
done
key="$(pdftotext "$tmp/default/key.pdf" - | tr -s ' \n' '  ')"
# The answer key at a threshold of 0 dB: the title block given, the compander's gain of
# 20 - 5 = 15 dB, the limiter's knee at 0 dB (0.775 V).
for expected in "Группа: РТ-31" "Студент: Иванов И." \
                "3.1. Исследование работы ограничителя уровня" \
                "Точка излома: Lвх = 0 дБ; Uвых.ном. = 0.775 В (0 дБ)" \
                "Выигрыш: В = 20 − 5 = 15 дБ"; do
  grep -qF -- "$expected" <<<"$key" || fail "key.pdf lacks \"$expected\""
done
pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
[ "$(pages "$tmp/default/key.pdf")" = "$(pages "$tmp/named/key.pdf")" ] \
  || fail "key.pdf has $(pages "$tmp/default/key.pdf") pages, $(pages "$tmp/named/key.pdf") with the fonts folder named"
plot="$(pdftotext "$tmp/default/plot.pdf" - | tr -s ' \n' '  ')"
for expected in "Уровень на входе, дБ" "Уровень на выходе, дБ" "1:1 — выход равен входу"; do
  grep -qF -- "$expected" <<<"$plot" || fail "plot.pdf lacks \"$expected\""
done

echo "== the PNG figures are drawn in the system's fonts"
same() { compare -metric AE "$1" "$2" null: 2>/dev/null; }
for png in plot.png scope.png; do
  same "$tmp/default/$png" "$tmp/named/$png" \
    || fail "$png differs from the one drawn with the fonts folder named"
done
images() { grep -o 'data:image/svg+xml;base64,[A-Za-z0-9+/=]*' "$1"; }
[ "$(images "$tmp/default/key.html" | wc -l)" -eq 5 ] || fail "key.html holds no five figures"
diff <(images "$tmp/default/key.html") <(images "$tmp/named/key.html") >/dev/null \
  || fail "the figures inside key.html differ from those drawn with the fonts folder named"
echo "PASS: the figures carry their text in the system's fonts"
