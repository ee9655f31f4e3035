#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the main window as a screen reader does, through AT-SPI.

check_atspi.py PROGRAM PICTURES_DIR [--timeout SECONDS]

Starts a private X server (Xvfb on a free display: Qt's AT-SPI bridge comes with its xcb
platform, the offscreen platform has none), and under it, on a private session bus
(dbus-run-session), the accessibility bus and the program itself in a temporary copy of the
picture files. Then, through pyatspi, it finds the program's main window, compares every name
and role in it with the table below, reads the readouts' text, sets the generator's level
through the spin box's value, presses picture buttons through their action and sees the
readouts, the checked states (as read, and as told by state-change events) and the generator's
controls follow. Ends the program with SIGTERM, which must end it at once by that signal (it
has no handler; a sanitizer build's leak check does not run then, the test programs do that),
and removes everything it made. A hard deadline bounds the whole run: at it every process
started here is killed and the check fails.

Exit status 0 when everything holds; otherwise 1, with what differed.
"""

import argparse
import glob
import importlib.util
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The private X server's starter, which hands on only a display that is its own.
PRIVATE_XVFB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support",
                            "private-xvfb")

# The main window's tree: the frame, its client area's children in the layout's order, the menu
# bar's entries. Role names as AT-SPI gives them. Shape1 and Bevel2 are drawn lines (fillers
# with no name).
FRAME_NAME = "Vetrel"
CONTROLS = [
    ("filler", ""),
    ("image", "Структурная схема стенда"),
    ("image", "Осциллограф"),
    ("label", "Напряжение на выходе, В"),
    ("label", ", В"),
    ("label", "Уровень сигнала на выходе, дБ"),
    ("filler", ""),
    ("push button", "Ограничитель уровня"),
    ("push button", "Сжиматель"),
    ("push button", "Расширитель"),
    ("push button", "Пикосрезатель"),
    ("push button", "Компандер: сжиматель"),
    ("push button", "Устройство отключено"),
    ("push button", "Компандер: расширитель"),
    ("push button", "Генератор шума"),
    ("push button", "Синус"),
    ("push button", "Радиоимпульс"),
    ("push button", "Сигнал отключен"),
    ("slider", "Время/дел., мс"),
    ("label", "Время/дел., мс"),
    ("label", "0.1    0.25   0.5    1.0    1.5"),
    ("spin button", "Порог, дБ"),
    ("label", "Порог, дБ"),
    ("slider", "Вольт/дел."),
    ("label", "0.5       1.0       2.0"),
    ("label", "Вольт/дел."),
    ("label", ", дБ"),
    ("spin button", "Частота, Гц"),
    ("label", "Частота, Гц"),
    ("spin button", "Уровень сигнала, дБ"),
    ("label", "Уровень сигнала, дБ"),
]
MENU_ENTRIES = ["Методические указания", "О программе"]
BUTTONS = [name for role, name in CONTROLS if role == "push button"]

LEVEL = "Уровень сигнала на выходе, дБ"
VOLTAGE = "Напряжение на выходе, В"
GENERATOR_LEVEL = "Уровень сигнала, дБ"
FREQUENCY = "Частота, Гц"

A11Y_BUS = "org.a11y.Bus"

# Each change must show within this many seconds (generous for a sanitizer's build: a tick comes
# every 200 ms); the client leaves the last seconds of its deadline for stopping the program and
# reporting.
STEP_SECONDS = 30.0
RESERVE_SECONDS = 10.0


class Failure(Exception):
    pass


def log(text):
    print(text, flush=True)


def remaining(deadline):
    return max(0.0, deadline - time.monotonic())


def wait_for(what, deadline, probe, interval=0.05, seen=None):
    """Polls probe() until it returns a true value or the deadline passes; returns the value.
    On failure, says what seen() gives, or else what probe() gave last."""
    last = None
    while True:
        try:
            last = probe()
            if last:
                return last
        except Failure:
            raise
        except Exception as error:  # the tree may change under a read; the next poll retries
            last = error
        if time.monotonic() >= deadline:
            last = seen() if seen is not None else last
            raise Failure(f"{what}: not seen before the deadline (last: {last!r})")
        pause(interval)


# The accessibility bus's events reach their listeners through GLib's main context, which the
# client runs while it waits.
_main_context = None


def pause(interval):
    end = time.monotonic() + interval
    while True:
        if _main_context is not None:
            while _main_context.iteration(False):
                pass
        left = end - time.monotonic()
        if left <= 0:
            return
        time.sleep(min(left, 0.01))


# ---------------------------------------------------------------------------------------------
# The driver: X server, session bus, deadline, cleanup.


def start_xvfb(tmp, deadline):
    """A private X server; -displayfd names a free display once it accepts clients."""
    read_end, write_end = os.pipe()
    with open(os.path.join(tmp, "xvfb.log"), "wb") as xlog:
        xvfb = subprocess.Popen(
            [PRIVATE_XVFB, "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten",
             "tcp"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=xlog, stderr=xlog,
            start_new_session=True)
    os.close(write_end)
    text = b""
    try:
        while not text.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], min(0.5, remaining(deadline)))
            if ready:
                chunk = os.read(read_end, 64)
                if not chunk:
                    break
                text += chunk
            elif xvfb.poll() is not None or time.monotonic() >= deadline:
                break
    finally:
        os.close(read_end)
    if not text.strip().isdigit():
        raise Failure("Xvfb named no display; its log:\n" +
                      open(os.path.join(tmp, "xvfb.log"), errors="replace").read())
    return xvfb, ":" + text.decode().strip()


def kill_group(process, sig):
    try:
        os.killpg(process.pid, sig)
    except ProcessLookupError:
        pass


def driver(args):
    deadline = time.monotonic() + args.timeout
    for tool in ("Xvfb", "dbus-run-session"):
        if shutil.which(tool) is None:
            log(f"FAIL: {tool} is not installed (tools/packages/test.txt lists its package)")
            return 1
    for module in ("gi", "pyatspi"):
        if importlib.util.find_spec(module) is None:
            log(f"FAIL: {sys.executable} has no module {module} (Debian: python3-pyatspi)")
            return 1
    # Stopped from outside (ctest's own timeout, a terminal's interrupt): clean up all the same.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    tmp = tempfile.mkdtemp(prefix="vetrel-atspi-")
    xvfb = None
    client = None
    try:
        pictures = os.path.join(tmp, "pictures")
        os.mkdir(pictures)
        files = glob.glob(os.path.join(args.pictures, "*.bmp"))
        if not files:
            raise Failure(f"no pictures in {args.pictures}")
        for path in files:
            shutil.copy(path, pictures)
        runtime = os.path.join(tmp, "runtime")
        os.mkdir(runtime, 0o700)

        xvfb, display = start_xvfb(tmp, deadline)
        # Temporary files of the client and of everything under it stay in this folder too.
        scratch = os.path.join(tmp, "scratch")
        os.mkdir(scratch)
        env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime, TMPDIR=scratch)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        # The client and everything under the session bus in one process group of their own,
        # so that nothing started for the check outlives it.
        client = subprocess.Popen(
            ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--client",
             "--deadline", str(remaining(deadline)), args.program, pictures],
            env=env, stdin=subprocess.DEVNULL, start_new_session=True)
        try:
            status = client.wait(timeout=remaining(deadline))
        except subprocess.TimeoutExpired:
            raise Failure(f"the check did not finish within {args.timeout:g} s; stopped")
        return 0 if status == 0 else 1
    except Failure as failure:
        log(f"FAIL: {failure}")
        return 1
    finally:
        if client is not None:
            kill_group(client, signal.SIGKILL)
            client.wait()
        if xvfb is not None:
            kill_group(xvfb, signal.SIGTERM)
            try:
                xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                kill_group(xvfb, signal.SIGKILL)
                xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)


# ---------------------------------------------------------------------------------------------
# The client, on the private session bus.


def ensure_a11y_bus(deadline):
    """The accessibility bus is started by D-Bus activation where at-spi2-core installed its
    service; elsewhere its launcher is started here. Returns the launcher started, if any."""
    from gi.repository import Gio, GLib

    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(method, arguments=None):
        return session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                 "org.freedesktop.DBus", method, arguments, None,
                                 Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]

    if A11Y_BUS in call("ListActivatableNames"):
        return None
    launcher = shutil.which("at-spi-bus-launcher") or "/usr/libexec/at-spi-bus-launcher"
    if not os.access(launcher, os.X_OK):
        raise Failure("no accessibility bus: at-spi-bus-launcher is not installed (at-spi2-core)")
    process = subprocess.Popen([launcher, "--launch-immediately"], stdin=subprocess.DEVNULL)
    wait_for("the accessibility bus", deadline,
             lambda: call("NameHasOwner", GLib.Variant("(s)", (A11Y_BUS,))))
    return process


def start_program(program, pictures, tmp):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               LC_ALL="C.UTF-8")
    for name in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ACCESSIBILITY"):
        env.pop(name, None)
    # Under the address sanitizer, strict string checks report libxkbcommon-x11's strndup of an
    # unterminated keymap name while Qt connects to the X server: a library's, not this
    # program's; every other check stays on.
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":strict_string_checks=0"
    with open(os.path.join(tmp, "program.log"), "wb") as output:
        return subprocess.Popen([program], cwd=pictures, env=env, stdin=subprocess.DEVNULL,
                                stdout=output, stderr=subprocess.STDOUT)


def client(args):
    deadline = time.monotonic() + max(args.deadline - RESERVE_SECONDS, args.deadline / 2)
    tmp = tempfile.mkdtemp(prefix="vetrel-atspi-client-")
    launcher = None
    program = None
    try:
        launcher = ensure_a11y_bus(deadline)
        import pyatspi  # only once the bus is there: the import connects to it
        from gi.repository import GLib

        global _main_context
        _main_context = GLib.MainContext.default()

        program = start_program(args.program, args.pictures, tmp)
        check_window(pyatspi, program, deadline)
        stop_program(program)
        program = None
        log("PASS: the main window read and worked through AT-SPI")
        return 0
    except Failure as failure:
        log(f"FAIL: {failure}")
        program_log = os.path.join(tmp, "program.log")
        if os.path.exists(program_log):
            log("the program's output:\n" + open(program_log, errors="replace").read())
        return 1
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        if launcher is not None:
            # SIGTERM, so that the launcher ends the bus it started with it.
            launcher.terminate()
            try:
                launcher.wait(timeout=RESERVE_SECONDS / 2)
            except subprocess.TimeoutExpired:
                launcher.kill()
                launcher.wait()
        shutil.rmtree(tmp, ignore_errors=True)


def stop_program(program):
    """SIGTERM must end the program at once, by that signal and nothing else (a crash or a
    sanitizer's report before it would have ended the program already)."""
    status = program.poll()
    if status is not None:
        raise Failure(f"the program ended before the check was done, status {status}")
    program.send_signal(signal.SIGTERM)
    try:
        status = program.wait(timeout=RESERVE_SECONDS / 2)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end on SIGTERM")
    if status != -signal.SIGTERM:
        raise Failure(f"the program ended with status {status} on SIGTERM")


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def find_window(pyatspi, program, deadline):
    """The program's frame, once its client area holds every control."""

    def probe():
        if program.poll() is not None:
            raise Failure(f"the program ended, status {program.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app is None or app.get_process_id() != program.pid:
                continue
            for frame in children(app):
                if frame.getRole() == pyatspi.ROLE_FRAME and frame.name == FRAME_NAME:
                    areas = [c for c in children(frame) if c.getRole() == pyatspi.ROLE_FILLER]
                    if areas and areas[0].childCount == len(CONTROLS):
                        return app, frame, areas[0]
        return None

    return wait_for("the program's main window on the accessibility bus", deadline, probe,
                    interval=0.2)


def check_window(pyatspi, program, deadline):
    app, frame, area = find_window(pyatspi, program, deadline)
    log(f"application {app.name!r} (pid {program.pid}), frame {frame.name!r}")

    seen = [(c.getRoleName(), c.name) for c in children(area)]
    for (role, name), child in zip(seen, children(area)):
        log(f"  {role:12} {name!r}  {child.description!r}")
    if seen != CONTROLS:
        differences = [f"  #{i}: expected {e!r}, saw {s!r}"
                       for i, (e, s) in enumerate(zip(CONTROLS, seen)) if e != s]
        raise Failure("the client area differs from the table:\n" + "\n".join(differences))

    bars = [c for c in children(frame) if c.getRole() == pyatspi.ROLE_MENU_BAR]
    if len(bars) != 1:
        raise Failure(f"{len(bars)} menu bars")
    entries = [(c.getRoleName(), c.name) for c in children(bars[0])]
    log(f"  menu bar: {entries}")
    if entries != [("menu item", name) for name in MENU_ENTRIES]:
        raise Failure(f"menu entries {entries}")

    by_name = {}
    for child in children(area):
        by_name.setdefault(child.name, child)

    def text_of(name):
        text = by_name[name].queryText()
        return text.getText(0, text.characterCount)

    def checked(name):
        return by_name[name].getState().contains(pyatspi.STATE_CHECKED)

    def sensitive(name):
        return by_name[name].getState().contains(pyatspi.STATE_SENSITIVE)

    def checked_buttons():
        return [b for b in BUTTONS if checked(b)]

    def press(name):
        action = by_name[name].queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            raise Failure(f"{name!r} offers no press, only {names}")
        action.doAction(names.index("Press"))
        log(f"pressed {name!r}")

    def expect(what, condition, seen=None):
        wait_for(what, min(deadline, time.monotonic() + STEP_SECONDS), condition, seen=seen)
        log(f"  seen: {what}")

    # A screen reader keeps what it has read and relies on events for changes; a press must
    # tell it of every button whose checked state changed, the one that went unchecked too.
    told = []

    def on_checked(event):
        try:
            told.append((event.source.name, event.detail1))
        except Exception as error:
            told.append((repr(error), event.detail1))

    pyatspi.Registry.registerEventListener(on_checked, "object:state-changed:checked")

    def told_of(*changes):
        return all(change in told for change in changes)

    def press_in_group(name, replaced, checked_after):
        """Presses a button of a group whose checked one was `replaced`: the pressed one is
        checked, the replaced one no longer, and both changes are told."""
        told.clear()
        press(name)
        expect(f"{name} checked and {replaced} no longer",
               lambda: checked_buttons() == checked_after)
        expect(f"events: {name} checked, {replaced} unchecked",
               lambda: told_of((name, 1), (replaced, 0)), lambda: told)

    # The start: sine and device off lit; the first tick fills the readouts (0 dB in, 0.775 V).
    expect("Синус and Устройство отключено checked, no other button",
           lambda: checked_buttons() == ["Устройство отключено", "Синус"])
    expect("the readouts read 0 and 0.775",
           lambda: (text_of(LEVEL), text_of(VOLTAGE)) == ("0", "0.775"))

    # The generator's level through the spin box's value: 10 dB straight through.
    by_name[GENERATOR_LEVEL].queryValue().currentValue = 10
    expect("the generator's spin box at 10", lambda: text_of(GENERATOR_LEVEL) == "10")
    expect("the level readout at 10", lambda: text_of(LEVEL) == "10")

    # The compressor at 10 dB in: 2.5 dB and 1.0335 V out from the next tick.
    press_in_group("Сжиматель", "Устройство отключено", ["Сжиматель", "Синус"])
    expect("the readouts read 2.5 and 1.0335",
           lambda: (text_of(LEVEL), text_of(VOLTAGE)) == ("2.5", "1.0335"))

    # No signal: silence on the readouts, the generator's controls disabled.
    press_in_group("Сигнал отключен", "Синус", ["Сжиматель", "Сигнал отключен"])
    expect("the generator's frequency and level disabled",
           lambda: not sensitive(FREQUENCY) and not sensitive(GENERATOR_LEVEL))
    expect("the readouts read -inf and 0",
           lambda: (text_of(LEVEL), text_of(VOLTAGE)) == ("-inf", "0"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("pictures")
    parser.add_argument("--timeout", type=float, default=150.0,
                        help="hard limit of the whole check in seconds")
    parser.add_argument("--client", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--deadline", type=float, default=0.0, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.client:
        return client(args)
    args.program = os.path.abspath(args.program)
    args.pictures = os.path.abspath(args.pictures)
    return driver(args)


if __name__ == "__main__":
    sys.exit(main())
