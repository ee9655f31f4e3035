#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""vetrel-lab.exe's Russian text reads whole in a console, and stays UTF-8 in a pipe:
  tests/windows/check_console.py VETREL-LAB.EXE WINE_PREFIX CONSOLE_CODE_PAGE.EXE

Under Wine a program whose standard streams are a terminal writes to a console, which Wine
shows on that terminal; here the terminal is a pseudo-terminal of the test's own, and what
appears on it is compared with what the program means to print (a letter written in two
pieces shows as two replacement characters).
"""
import os
import pty
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LAB = os.path.abspath(sys.argv[1])
PREFIX = sys.argv[2]
CODE_PAGE = os.path.abspath(sys.argv[3])
# The Wine server and its background programs started with their streams elsewhere: started by
# the program on the terminal, they would hold the terminal open after the program ends.
subprocess.run([os.path.join(ROOT, "tools", "windows", "wine-server"), PREFIX, "start"],
               check=True)
PREFIX = os.path.abspath(PREFIX)
ENV = dict(os.environ, WINEPREFIX=PREFIX, WINEARCH="win64", WINEDEBUG="-all",
           WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d", LC_ALL="C.UTF-8",
           WINEQT_QPA_FONTDIR="C:\\vetrel-fonts")
WINE = "/usr/lib/wine/wine64"
# The console's cursor and erase sequences between the letters; it moves the cursor forward
# over blanks rather than writing them.
FORWARD = re.compile(r"\x1b\[(\d*)C")
ESCAPE = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")


def on_terminal(*args, command=None):
    """(status, text shown): the program (or a Wine command line) with its three streams on a
    pseudo-terminal."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(WINE, [WINE, *(command or [LAB, *args])], ENV)
    shown = b""
    while True:
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # the terminal is gone with its last process
            break
        if not chunk:
            break
        shown += chunk
    _, status = os.waitpid(pid, 0)
    text = shown.decode("utf-8", "replace")
    text = FORWARD.sub(lambda m: " " * int(m.group(1) or 1), text)
    text = ESCAPE.sub("", text).replace("\r", "")
    return os.waitstatus_to_exitcode(status), text


def in_pipes(*args):
    run = subprocess.run([WINE, LAB, *args], env=ENV, capture_output=True, stdin=subprocess.DEVNULL)
    return run.returncode, run.stdout, run.stderr


failures = []


def check(condition, what):
    print(("ok: " if condition else "FAIL: ") + what)
    if not condition:
        failures.append(what)


# The compander's gain at the bench's start, 20 - 5 = 15 dB, on the standard output.
status, shown = on_terminal("snr")
check(status == 0, "snr ends with 0 on a console")
check("\ufffd" not in shown, "no letter of snr's text is broken on the console:\n" + shown)
check("Выигрыш" in shown, "snr's text shows its Russian words on the console:\n" + shown)

# An error on the standard error, with the word the user typed.
status, shown = on_terminal("scope", "--device", "усилитель")
check(status != 0, "a wrong device ends with a failure")
check("\ufffd" not in shown and "усилитель" in shown and "ошибка" in shown,
      "the error shows whole on the console:\n" + shown)

# The console's own output code page (866, the Russian OEM one) comes back when the program
# ends: the last line is what the console says after it.
def windows_path(path):
    return "Z:" + path.replace("/", "\\")


status, shown = on_terminal(command=[
    "cmd", "/c", f"chcp 866 & {windows_path(LAB)} snr & {windows_path(CODE_PAGE)}"])
lines = [line for line in shown.splitlines() if line.strip()]
check("Выигрыш" in shown and "\ufffd" not in shown,
      "under code page 866 snr's text still shows whole:\n" + shown)
check(bool(lines) and lines[-1].strip() == "output code page 866",
      "the console's output code page is 866 again after the program: "
      + (lines[-1] if lines else ""))

# Into pipes the bytes are UTF-8 as written, CRLF nowhere added.
status, out, err = in_pipes("snr")
check(status == 0, "snr ends with 0 into a pipe")
check("Выигрыш".encode() in out and b"\r" not in out, "snr writes UTF-8 into a pipe")
status, out, err = in_pipes("scope", "--device", "усилитель")
check("усилитель".encode() in err and "ошибка".encode() in err,
      "the error is UTF-8 in a pipe: " + repr(err))

if failures:
    sys.exit(1)
print("PASS: the console shows vetrel-lab's Russian text whole; pipes get UTF-8")
