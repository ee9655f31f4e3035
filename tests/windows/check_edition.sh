#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows edition end to end, under Wine on private X servers:
#   tests/windows/check_edition.sh WINDOWS_BUILD LINUX_BUILD
# The installer runs silently into a temporary folder; the installed vetrel.exe is started from
# its Start-menu shortcut; after the same clicks its window is compared with the Linux build's
# (the diagram with the picture buttons and the oscilloscope, pixel for pixel); without
# sinus_light.bmp its error box is shown; vetrel-lab.exe snr prints what the Linux vetrel-lab
# prints; while the bench runs, neither the uninstaller nor the installer touches it and the
# Apps entry stays; the uninstaller removes it all once it is closed. The installer asks for no
# rights (asInvoker); for all users without them it fails with 740 and says why, with them it
# installs and uninstalls. The zip and the installed folder carry exactly the edition's files
# (Qt's translations in Russian and English only). Screenshots are left in
# WINDOWS_BUILD/windows-check.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
win_build="$(cd "$1" && pwd)"
linux_build="$(cd "$2" && pwd)"
version="$(sed -n 's/^project(Vetrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
setup="$win_build/vetrel-$version-setup.exe"
out="$win_build/windows-check"
rm -rf "$out" && mkdir -p "$out"
screens() { python3 "$here/screens.py" "$@"; }

tmp="$(mktemp -d /tmp/vetrel-windows-XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  WINEPREFIX="$tmp/wine" /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  find -L "$WINEPREFIX/drive_c/users" -name '*.lnk' >&2 2>/dev/null || true
  exit 1
}

# Wine keeps its shell folders and menu entries in the home folder: a private one.
export HOME="$tmp/home"
mkdir -p "$HOME"
"$root/tools/windows/wine-prefix" "$tmp/wine"
export WINEPREFIX="$tmp/wine" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
windows_path() { echo "Z:${1//\//\\}"; }

start_x() { # sets $x_display to the display number of a new private X server
  local fifo="$tmp/display.$RANDOM"
  "$root/tests/support/private-xvfb" -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  pids+=($!)
  x_display=""
  for _ in $(seq 100); do
    x_display="$(cat "$fifo" 2>/dev/null || true)"
    [ -n "$x_display" ] && return 0
    sleep 0.1
  done
  fail "Xvfb did not start"
}
wait_window() { # DISPLAY NAME: the id of the visible window titled exactly NAME
  for _ in $(seq 600); do
    for w in $(DISPLAY=":$1" xdotool search --onlyvisible --name "$2" 2>/dev/null); do
      if [ "$(DISPLAY=":$1" xdotool getwindowname "$w")" = "$2" ]; then
        echo "$w"
        return 0
      fi
    done
    sleep 0.1
  done
  fail "no window \"$2\" appeared"
}
shot() { DISPLAY=":$1" import -window "$2" "$3"; }
# Takes screenshots until two in a row are the same (the refresh ticks every 200 ms).
settled_shot() { # DISPLAY WINDOW FILE
  local previous="$tmp/previous.png"
  shot "$1" "$2" "$previous"
  for _ in $(seq 100); do
    sleep 0.3
    shot "$1" "$2" "$3"
    if compare -metric AE "$previous" "$3" null: 2>/dev/null; then
      return 0
    fi
    cp "$3" "$previous"
  done
  fail "the window never settled"
}
click() { # DISPLAY WINDOW TOP X Y: a click at content coordinates
  DISPLAY=":$1" xdotool mousemove --window "$2" "$4" "$(($3 + $5))" click 1
}

echo "== the installer, silently, for the current user"
start_x
display="$x_display"
installed="$tmp/installed"
DISPLAY=":$display" "$wine" "$setup" /S /CurrentUser "/D=$(windows_path "$installed")"
for f in vetrel.exe vetrel-lab.exe uninstall.exe uninstall.dat LICENSE.txt README.txt sinus_light.bmp \
         genshum_gray.bmp otkl_light.bmp; do
  [ -f "$installed/$f" ] || fail "$f is not installed"
done
pictures=("$installed"/*.bmp)
[ "${#pictures[@]}" -eq 17 ] || fail "not seventeen pictures installed"
# What the zip and the installer carry: the programs, the pictures, the two texts, and Qt's
# translations in the languages the program is met in.
expected_files() {
  printf '%s\n' vetrel.exe vetrel-lab.exe LICENSE.txt README.txt \
    translations/qtbase_en.qm translations/qtbase_ru.qm
  for picture in "$root"/pictures/*.bmp; do basename "$picture"; done | grep -v '^diagram.bmp$'
}
expected_files | sort > "$out/expected-files.txt"
(cd "$installed" && find . -type f ! -name uninstall.exe ! -name uninstall.dat | sed 's|^\./||' | sort) \
  > "$out/installed-files.txt"
diff -u "$out/expected-files.txt" "$out/installed-files.txt" || fail "the installed files differ"
unzip -Z1 "$win_build/vetrel-$version-windows-x86_64.zip" | grep -v '/$' \
  | sed "s|^Vetrel-$version/||" | sort > "$out/zip-files.txt"
diff -u "$out/expected-files.txt" "$out/zip-files.txt" || fail "the zip's files differ"
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vetrel'
all_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vetrel'
has_key() { "$wine" reg query "$1" >/dev/null 2>&1; }
# What an uninstaller left in the temporary folder: its own folders once it has ended (they go a
# moment after its end), and NSIS's copies of an uninstaller (~nsu*.tmp).
temp_left() {
  find "$WINEPREFIX/drive_c/users" -maxdepth 4 \( -name 'vetrel-uninstall-*' -o -name '~nsu*' \) \
    2>/dev/null
}
no_temp_left() {
  for _ in $(seq 100); do
    [ -z "$(temp_left)" ] && return 0
    sleep 0.1
  done
  fail "the uninstaller left in the temporary folder: $(temp_left)"
}
has_key "$user_key" || fail "no Apps entry for the current user"
menu_lnk="$(find -L "$WINEPREFIX/drive_c/users" -path '*Start Menu/Programs/Vetrel.lnk' | head -1)"
desktop_lnk="$(find -L "$WINEPREFIX/drive_c/users" -path '*Desktop/Vetrel.lnk' | head -1)"
[ -n "$menu_lnk" ] || fail "no Start-menu shortcut"
[ -n "$desktop_lnk" ] || fail "no desktop shortcut"
for lnk in "$menu_lnk" "$desktop_lnk"; do
  work_dir="$(screens lnk-dir "$lnk")"
  [ "${work_dir,,}" = "$(windows_path "$installed")" ] || [ "${work_dir,,}" = "$(windows_path "$installed" | tr '[:upper:]' '[:lower:]')" ] \
    || fail "the shortcut starts in $work_dir"
done
echo "installed, shortcuts start in the pictures' folder"

echo "== vetrel.exe from its shortcut, and the Linux build, after the same clicks"
DISPLAY=":$display" "$wine" start /unix "$menu_lnk"
win_window="$(wait_window "$display" Vetrel)"
start_x
linux_display="$x_display"
(cd "$root/pictures" && DISPLAY=":$linux_display" QT_QPA_PLATFORM=xcb exec "$linux_build/panel/vetrel") &
pids+=($!)
linux_window="$(wait_window "$linux_display" Vetrel)"
settled_shot "$display" "$win_window" "$out/windows-start.png"
settled_shot "$linux_display" "$linux_window" "$out/linux-start.png"
win_top="$(screens top "$out/windows-start.png")"
linux_top="$(screens top "$out/linux-start.png")"
screens compare "$out/linux-start.png" "$linux_top" "$out/windows-start.png" "$win_top" "$out" \
  || fail "the windows differ at start (see $out)"
# The radio pulse, then the compressor: pictures lit, dimmed and greyed, a settling trace.
for target in "$display $win_window $win_top" "$linux_display $linux_window $linux_top"; do
  # The three words of the target.
  # shellcheck disable=SC2086
  set -- $target
  click "$1" "$2" "$3" 82 178
  click "$1" "$2" "$3" 252 86
done
settled_shot "$display" "$win_window" "$out/windows-clicked.png"
settled_shot "$linux_display" "$linux_window" "$out/linux-clicked.png"
screens compare "$out/linux-clicked.png" "$linux_top" "$out/windows-clicked.png" "$win_top" "$out" \
  || fail "the windows differ after the clicks (see $out)"
# The sine button lit at start and dim after the clicks: the pictures were read from the
# shortcut's working folder.
screens box "$out/windows-start.png" "$win_top" "$root/pictures/diagram.bmp" 34 122 \
  && fail "the sine button is not lit at start"

echo "== uninstalling and installing over the running bench"
# With _?= the uninstaller runs where it lies and its status is the run's own.
status=0
"$wine" "$installed/uninstall.exe" /S "_?=$(windows_path "$installed")" 2>"$out/uninstall-running.txt" \
  || status=$?
[ "$status" -eq 2 ] || fail "the uninstaller ended with $status while vetrel.exe runs"
grep -q "vetrel.exe" "$out/uninstall-running.txt" || fail "the uninstaller did not say vetrel.exe runs"
for f in vetrel.exe vetrel-lab.exe sinus_light.bmp uninstall.exe; do
  [ -f "$installed/$f" ] || fail "$f went while the bench ran"
done
has_key "$user_key" || fail "the Apps entry went while the bench ran"
[ -e "$menu_lnk" ] || fail "the Start-menu shortcut went while the bench ran"
status=0
DISPLAY=":$display" "$wine" "$setup" /S /CurrentUser "/D=$(windows_path "$installed")" \
  2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "the installer ended with $status over the running bench"
echo "the running bench is left alone, its entry kept"
DISPLAY=":$display" xdotool windowclose "$win_window" 2>/dev/null || true
DISPLAY=":$display" "$wine" cmd /c "taskkill /f /im vetrel.exe" >/dev/null 2>&1 || true

echo "== the error box without sinus_light.bmp"
cp -r "$installed" "$tmp/no-sine"
rm "$tmp/no-sine/sinus_light.bmp"
(cd "$tmp/no-sine" && DISPLAY=":$display" exec "$wine" vetrel.exe) &
pids+=($!)
box_window="$(wait_window "$display" vetrel)"
settled_shot "$display" "$box_window" "$out/windows-error-box.png"
DISPLAY=":$display" xdotool key --window "$box_window" Return
main_window="$(wait_window "$display" Vetrel)"
settled_shot "$display" "$main_window" "$out/windows-no-sine.png"
top="$(screens top "$out/windows-no-sine.png")"
screens box "$out/windows-no-sine.png" "$top" "$root/pictures/diagram.bmp" 34 122 \
  || fail "the sine button has a picture although its file is missing"
DISPLAY=":$display" "$wine" cmd /c "taskkill /f /im vetrel.exe" >/dev/null 2>&1 || true

echo "== vetrel-lab.exe snr against the Linux vetrel-lab"
for args in "snr" "snr --level 10"; do
  # shellcheck disable=SC2086
  "$wine" "$installed/vetrel-lab.exe" $args | tr -d '\r' > "$out/lab-windows.txt"
  # shellcheck disable=SC2086
  "$linux_build/lab/vetrel-lab" $args > "$out/lab-linux.txt"
  diff -u "$out/lab-linux.txt" "$out/lab-windows.txt" || fail "vetrel-lab $args differs"
  grep -q "Выигрыш" "$out/lab-windows.txt" || fail "vetrel-lab $args printed no gain"
done
echo "same figures"

echo "== the uninstaller"
# vetrel.exe may still be ending after taskkill: the uninstaller is tried until it runs. Without
# _?= it waits for the removal too, and its status is the removal's.
for _ in $(seq 50); do
  "$wine" "$installed/uninstall.exe" /S 2>/dev/null && break
  sleep 0.2
done
# Nothing of the installation is left when the status comes, uninstall.exe and its folder too.
[ ! -e "$installed" ] || fail "left after uninstalling: $(ls -A "$installed")"
[ ! -e "$menu_lnk" ] || fail "the Start-menu shortcut is left"
! has_key "$user_key" || fail "the Apps entry is left"
no_temp_left

echo "== for all users: the rights asked for"
# The installer itself asks for none; all users need them.
grep -a -o 'requestedExecutionLevel level="[A-Za-z]*"' "$setup" | grep -q 'asInvoker' \
  || fail "the installer asks for rights at start"
limited="$win_build/tests/windows/run_limited.exe"
# Its own folder, Program Files\Vetrel: a path with a blank, which Wine, PowerShell and Python
# pass to a program in quotes ("_?=C:\Program Files\Vetrel").
all_dir='C:\Program Files\Vetrel'
all_unix="$WINEPREFIX/drive_c/Program Files/Vetrel"
status=0
"$wine" "$limited" "$setup" /S /AllUsers 2>"$out/all-users-limited.txt" || status=$?
# 740, ERROR_ELEVATION_REQUIRED, as the low byte a Unix status keeps.
[ "$status" -eq $((740 % 256)) ] || fail "without rights /S /AllUsers ended with $status"
grep -q "права администратора" "$out/all-users-limited.txt" \
  || fail "without rights /S /AllUsers did not say why: $(cat "$out/all-users-limited.txt")"
{ [ ! -e "$all_unix" ] && ! has_key "$all_key"; } || fail "without rights something was installed"
"$wine" "$setup" /S /AllUsers || fail "with rights /S /AllUsers failed"
[ -f "$all_unix/vetrel.exe" ] || fail "vetrel.exe is not installed for all users"
"$wine" reg query "$all_key" /v InstallMode | grep -q AllUsers || fail "no Apps entry for all users"
status=0
"$wine" "$limited" "$all_unix/uninstall.exe" /S "_?=$all_dir" 2>/dev/null || status=$?
[ "$status" -eq $((740 % 256)) ] || fail "without rights the uninstaller ended with $status"
{ [ -f "$all_unix/vetrel.exe" ] && has_key "$all_key"; } || fail "without rights something was removed"
# A quoted _?= while the bench runs: nothing removed, and a status that says so.
(cd "$all_unix" && DISPLAY=":$display" exec "$wine" vetrel.exe) &
pids+=($!)
all_window="$(wait_window "$display" Vetrel)"
status=0
"$wine" "$all_unix/uninstall.exe" /S "_?=$all_dir" 2>"$out/uninstall-quoted-running.txt" \
  || status=$?
[ "$status" -eq 2 ] || fail "with a quoted _?= over the running bench the uninstaller ended with $status"
grep -q "vetrel.exe" "$out/uninstall-quoted-running.txt" \
  || fail "with a quoted _?= the uninstaller did not say vetrel.exe runs"
{ [ -f "$all_unix/vetrel.exe" ] && [ -f "$all_unix/uninstall.exe" ] && has_key "$all_key"; } \
  || fail "with a quoted _?= something was removed while the bench ran"
DISPLAY=":$display" xdotool windowclose "$all_window" 2>/dev/null || true
"$wine" cmd /c "taskkill /f /im vetrel.exe" >/dev/null 2>&1 || true
status=1
for _ in $(seq 50); do
  status=0
  "$wine" "$all_unix/uninstall.exe" /S "_?=$all_dir" 2>/dev/null || status=$?
  [ "$status" -eq 0 ] && break
  sleep 0.2
done
[ "$status" -eq 0 ] || fail "with rights the uninstaller ended with $status"
[ ! -e "$all_unix" ] || fail "left of the all-users installation: $(ls -A "$all_unix")"
! has_key "$all_key" || fail "the all-users Apps entry is left"
no_temp_left
echo "all users: refused without rights (740), installed and removed with them, a quoted _?= honoured"
echo "PASS: the Windows edition installs, runs as the Linux build does, and uninstalls"
