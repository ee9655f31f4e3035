#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""interrupt_in_terminal.py COMMAND...: runs COMMAND on a terminal of its own, as a user would in
a terminal window, waits until a window of the bench shows on $DISPLAY, then types Ctrl+C. Prints
everything the terminal showed and exits with the command's status (128 + the signal's number
when a signal ended it); 3 when no window showed within two minutes."""
import os
import pty
import select
import subprocess
import sys
import time


def window_shown():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "vetrel"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return found.returncode == 0 and found.stdout.strip() != b""


def main():
    pid, terminal = pty.fork()
    if pid == 0:
        os.execvp(sys.argv[1], sys.argv[1:])
    shown = b""
    interrupted = False
    deadline = time.monotonic() + 120
    while True:
        ready, _, _ = select.select([terminal], [], [], 0.1)
        if ready:
            try:
                data = os.read(terminal, 4096)
            except OSError:  # the terminal closed: every process on it has ended
                break
            if not data:
                break
            shown += data
        if not interrupted:
            if window_shown():
                os.write(terminal, b"\x03")
                interrupted = True
            elif time.monotonic() > deadline:
                os.kill(pid, 9)
                os.waitpid(pid, 0)
                sys.stdout.write(shown.decode(errors="replace"))
                return 3
    _, status = os.waitpid(pid, 0)
    sys.stdout.write(shown.decode(errors="replace"))
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


sys.exit(main())
