#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# vetrel-lab.exe's text where Windows knows its fonts only through the registry, as in a new Wine
# prefix (its C:\windows\Fonts empty, the registry's Fonts key naming the fonts by full path):
#   tests/windows/check_lab_fonts.sh VETREL-LAB.EXE LINUX-VETREL-LAB
# - the registry's fonts (for all users): the key and a plot embed their fonts and hold their
#   text, the key's pages are the Linux vetrel-lab's, pixel for pixel, and the plot (PDF and
#   PNG) is the very figure it draws, both in Liberation Sans;
# - the registry's fonts without Arial, Liberation Sans or DejaVu for all users, DejaVu Sans for
#   this user only (its files in %LOCALAPPDATA%\Microsoft\Windows\Fonts): the key's text is in the
#   user's DejaVu Sans, and the figures in the Liberation Sans that vetrel-lab.exe carries, the
#   same plot again;
# - a fonts folder named (QT_QPA_FONTDIR) that holds no font: the run fails, says why, and
#   writes nothing.
set -euo pipefail
lab="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
linux_lab="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
tmp="$(mktemp -d /tmp/vetrel-lab-fonts-XXXXXX)"
export WINEPREFIX="$tmp/wine" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wine=/usr/lib/wine/wine64
# Wine keeps its shell folders in the home folder: a private one.
export HOME="$tmp/home"
mkdir -p "$HOME" "$tmp/linux"

# A new prefix, as Wine makes it: no display needed, no font put anywhere.
env -u DISPLAY "$wine" wineboot -i </dev/null >"$tmp/wineboot.log" 2>&1 \
  || { tail -n 20 "$tmp/wineboot.log" >&2; fail "the Wine prefix was not made"; }
/usr/lib/wine/wineserver -w
system_fonts="$WINEPREFIX/drive_c/windows/Fonts"
[ -z "$(find "$system_fonts" -iname '*.ttf' -o -iname '*.otf' 2>/dev/null)" ] \
  || fail "the new prefix's fonts folder holds fonts: the case is not the one tested"
fonts_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
user_fonts_key='HKCU\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
registered() { # KEY: the registry's font values, "NAME<TAB>FILE" a line
  "$wine" reg query "$1" 2>/dev/null | tr -d '\r' \
    | sed -n 's/^    \(.*\)    REG_SZ    \(.*\)$/\1\t\2/p'
}
# (grep reads each list whole: a grep that stops at the first line would fail the pipe.)
registered "$fonts_key" | grep -i 'LiberationSans-Regular.ttf' >/dev/null \
  || fail "the new prefix's register names no Liberation Sans: $(registered "$fonts_key")"

# vetrel-lab.exe in folder $1 with arguments $3...; $2 the fonts folder to name, or "" for none
# (Wine hands a WINEQT_ variable on as QT_).
lab() {
  local dir="$1" fonts="$2"
  shift 2
  mkdir -p "$tmp/$dir"
  (cd "$tmp/$dir" && env -u WINEQT_QPA_FONTDIR -u QT_QPA_FONTDIR \
     ${fonts:+WINEQT_QPA_FONTDIR="$fonts"} LC_ALL=C.UTF-8 "$wine" "$lab" "$@" </dev/null)
}
figures() { # DIR
  lab "$1" "" report --output key.pdf --group "РТ-31" --student "Иванов И." >/dev/null
  lab "$1" "" characteristic --device limiter,compressor --plot plot.pdf >/dev/null
  lab "$1" "" characteristic --device limiter,compressor --plot plot.png >/dev/null
}
embedded_fonts() { # PDF: the fonts' names, failing where one is not embedded or none is there
  local list
  list="$(pdffonts "$1" | tail -n +3)"
  [ -n "$list" ] || fail "$1 holds no font"
  if awk '{ if ($(NF-4) != "yes") bad = 1 } END { exit !bad }' <<<"$list"; then
    fail "$1 has fonts that are not embedded: $list"
  fi
  awk '{ print $1 }' <<<"$list"
}
key_holds_text() { # PDF
  local text
  text="$(pdftotext "$1" - | tr -s ' \n' '  ')"
  for expected in "Группа: РТ-31" "Студент: Иванов И." \
                  "3.1. Исследование работы ограничителя уровня" \
                  "Выигрыш: В = 20 − 5 = 15 дБ"; do
    grep -qF -- "$expected" <<<"$text" || fail "$1 lacks \"$expected\""
  done
}
(cd "$tmp/linux" \
   && "$linux_lab" report --output key.pdf --group "РТ-31" --student "Иванов И." >/dev/null \
   && "$linux_lab" characteristic --device limiter,compressor --plot plot.pdf >/dev/null \
   && "$linux_lab" characteristic --device limiter,compressor --plot plot.png >/dev/null)
same_plot_as_linux() { # DIR
  cmp -s "$tmp/$1/plot.pdf" "$tmp/linux/plot.pdf" \
    || fail "plot.pdf ($1) differs from the Linux vetrel-lab's: $(embedded_fonts "$tmp/$1/plot.pdf" | tr '\n' ' ')"
  compare -metric AE "$tmp/$1/plot.png" "$tmp/linux/plot.png" null: 2>/dev/null \
    || fail "plot.png ($1) differs from the Linux vetrel-lab's"
}

# The key's pages as the Linux vetrel-lab's, pixel for pixel (the PDFs' bytes differ in the order
# of their fonts, which follows the fonts' file names).
same_key_as_linux() { # DIR
  local page
  pdftoppm -r 40 -png "$tmp/$1/key.pdf" "$tmp/$1/page"
  pdftoppm -r 40 -png "$tmp/linux/key.pdf" "$tmp/linux/page"
  local pages=("$tmp/$1"/page-*.png) linux_pages=("$tmp/linux"/page-*.png)
  [ "${#pages[@]}" -eq "${#linux_pages[@]}" ] \
    || fail "key.pdf ($1) has another number of pages than the Linux one"
  for page in "$tmp/linux"/page-*.png; do
    compare -metric AE "$page" "$tmp/$1/$(basename "$page")" null: 2>/dev/null \
      || fail "page $(basename "$page") of key.pdf ($1) differs from the Linux one"
  done
}

echo "== the registry's fonts"
figures registered
embedded_fonts "$tmp/registered/key.pdf" >/dev/null
key_holds_text "$tmp/registered/key.pdf"
embedded_fonts "$tmp/registered/plot.pdf" | grep -x 'LiberationSans' >/dev/null \
  || fail "plot.pdf is not in Liberation Sans: $(embedded_fonts "$tmp/registered/plot.pdf")"
same_plot_as_linux registered
same_key_as_linux registered
echo "the key holds its text; the key and the plot are the Linux ones"

echo "== DejaVu Sans for this user only, no Liberation Sans: the program's own"
registered "$fonts_key" | while IFS=$'\t' read -r name file; do
  case "${file,,}" in
    *liberation* | *dejavu* | *arial*)
      "$wine" reg delete "$fonts_key" /v "$name" /f >/dev/null 2>&1 \
        || fail "the registry's font $name was not taken away" ;;
  esac
done
registered "$fonts_key" | grep -iE 'liberation|dejavu|arial' >/dev/null \
  && fail "fonts of these families are left in the registry"
user=""
for folder in "$WINEPREFIX/drive_c/users"/*/; do
  folder=${folder%/}
  [ "${folder##*/}" = Public ] || { user=${folder##*/}; break; }
done
[ -n "$user" ] || fail "the prefix has no user folder"
user_fonts="$WINEPREFIX/drive_c/users/$user/AppData/Local/Microsoft/Windows/Fonts"
mkdir -p "$user_fonts"
# As Windows installs a font for one user: the file there, a value named by the font's full name.
for f in "DejaVuSans:DejaVu Sans" "DejaVuSans-Bold:DejaVu Sans Bold"; do
  file="${f%%:*}" name="${f#*:}"
  cp "/usr/share/fonts/truetype/dejavu/$file.ttf" "$user_fonts/"
  "$wine" reg add "$user_fonts_key" /v "$name (TrueType)" \
    /d "C:\\users\\$user\\AppData\\Local\\Microsoft\\Windows\\Fonts\\$file.ttf" /f \
    >/dev/null 2>&1 || fail "$name was not registered for the user"
done
/usr/lib/wine/wineserver -w
figures per-user
key_holds_text "$tmp/per-user/key.pdf"
embedded_fonts "$tmp/per-user/key.pdf" | grep -x 'DejaVuSans' >/dev/null \
  || fail "key.pdf's text is not in the user's DejaVu Sans: $(embedded_fonts "$tmp/per-user/key.pdf")"
same_plot_as_linux per-user
echo "the key in the user's font, the figures in the program's Liberation Sans"

echo "== a fonts folder without fonts"
mkdir -p "$WINEPREFIX/drive_c/no-fonts"
for args in "report --output key.pdf" "characteristic --device limiter --plot plot.png" \
            "scope --annotate --output scope.pdf"; do
  status=0
  # shellcheck disable=SC2086
  lab none 'C:\no-fonts' $args >/dev/null 2>"$tmp/error.txt" || status=$?
  [ "$status" -eq 1 ] || fail "vetrel-lab $args without fonts ended with $status"
  if ! grep -q "C:\\\\no-fonts" "$tmp/error.txt" || ! grep -q "шрифт" "$tmp/error.txt"; then
    fail "vetrel-lab $args without fonts did not say why: $(cat "$tmp/error.txt")"
  fi
  [ -z "$(ls -A "$tmp/none")" ] || fail "vetrel-lab $args without fonts wrote $(ls -A "$tmp/none")"
done
echo "said: $(tr -d '\r' <"$tmp/error.txt")"
echo "PASS: vetrel-lab.exe's text is drawn in the fonts Windows knows, or fails and says why"
