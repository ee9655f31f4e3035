#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Helpers of the Windows edition's end-to-end check (check_edition.sh), on screenshots of the
main window taken with ImageMagick's import and shortcuts written by the installer.

  screens.py top SHOT.png            the row where the window's content (below the menu bar)
                                     begins, found from the top edge of the instrument frame
  screens.py compare LINUX.png LINUX_TOP WINDOWS.png WINDOWS_TOP OUT_DIR
                                     the diagram with its picture buttons and the oscilloscope
                                     pixel for pixel; the controls lying on the diagram (their
                                     text is drawn in each system's fonts) are left out
  screens.py box SHOT.png TOP DIAGRAM.bmp LEFT TOP_IN_DIAGRAM
                                     an 80 x 21 box of the window equals the diagram's own box
                                     (no button picture painted over it)
  screens.py lnk-dir FILE.lnk        the working folder a shortcut names
"""
import os
import struct
import subprocess
import sys

# Content coordinates of the main window (pixels at 96 dpi, below the menu bar).
DIAGRAM = (8, 24, 465, 225)
SCOPE = (480, 8, 273, 193)
# The controls that lie on the diagram, each with the text it shows in the system's fonts.
ON_DIAGRAM = [
    (96, 62, 57, 23), (16, 64, 75, 17),    # frequency and its title
    (96, 96, 57, 24), (16, 96, 75, 33),    # level and its title
    (304, 214, 41, 23), (232, 216, 65, 18),  # threshold and its title
]
FRAME_X = 600  # a column crossing the instrument frame's top edge and nothing of the menu bar
BLACK = (0, 0, 0)


def load(path):
    """(width, height, rows of (r, g, b)) of any picture ImageMagick reads."""
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                         capture_output=True).stdout
    fields = []
    at = 0
    while len(fields) < 4:
        while ppm[at:at + 1].isspace():
            at += 1
        if ppm[at:at + 1] == b"#":
            at = ppm.index(b"\n", at)
            continue
        end = at
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[at:end])
        at = end
    at += 1
    w, h = int(fields[1]), int(fields[2])
    data = ppm[at:at + w * h * 3]
    rows = [[tuple(data[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)]
            for y in range(h)]
    return w, h, rows


def content_top(rows):
    for y, row in enumerate(rows):
        if row[FRAME_X] == BLACK and row[FRAME_X + 1] == BLACK and row[FRAME_X + 40] == BLACK:
            return y
    raise SystemExit("the instrument frame is not in the picture")


def region(rows, top, rect):
    x0, y0, w, h = rect
    return [[rows[top + y0 + y][x0 + x] for x in range(w)] for y in range(h)]


def masked(x, y, rect):
    ax, ay = rect[0] + x, rect[1] + y
    return any(mx <= ax < mx + mw and my <= ay < my + mh for mx, my, mw, mh in ON_DIAGRAM)


def save(rows, path):
    h, w = len(rows), len(rows[0])
    body = b"".join(bytes(p) for row in rows for p in row)
    subprocess.run(["convert", "ppm:-", path], input=b"P6 %d %d 255\n" % (w, h) + body, check=True)


def compare(linux_png, linux_top, windows_png, windows_top, out_dir):
    _, _, lin = load(linux_png)
    _, _, win = load(windows_png)
    # The window face shows through the diagram's white; each system has its own face colour,
    # taken inside the instrument frame where nothing is drawn.
    face_l = lin[linux_top + 260][490]
    face_w = win[windows_top + 260][490]
    failures = 0
    for name, rect in (("diagram", DIAGRAM), ("oscilloscope", SCOPE)):
        a = region(lin, linux_top, rect)
        b = region(win, windows_top, rect)
        diff = []
        bad = 0
        for y in range(rect[3]):
            line = []
            for x in range(rect[2]):
                expected = face_w if a[y][x] == face_l else a[y][x]
                same = masked(x, y, rect) or b[y][x] == expected
                bad += not same
                line.append((255, 0, 0) if not same else a[y][x])
            diff.append(line)
        print(f"{name}: {bad} pixels differ")
        if bad:
            failures += 1
            save(diff, os.path.join(out_dir, f"{name}-difference.png"))
    return failures


def box(shot, top, diagram_bmp, left, top_in_diagram):
    _, _, win = load(shot)
    _, _, dia = load(diagram_bmp)
    face = win[top + 260][490]
    bad = 0
    for y in range(21):
        for x in range(80):
            d = dia[top_in_diagram + y][left + x]
            expected = face if d == (255, 255, 255) else d
            bad += win[top + 24 + top_in_diagram + y][8 + left + x] != expected
    print(f"box at {left}, {top_in_diagram}: {bad} pixels differ from the diagram")
    return 1 if bad else 0


def lnk_dir(path):
    data = open(path, "rb").read()
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise SystemExit("not a shortcut")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & 0x2:  # HasLinkInfo
        at += struct.unpack_from("<I", data, at)[0]
    unicode = bool(flags & 0x80)
    # NAME, RELATIVE_PATH, WORKING_DIR in this order, each present when its flag is set.
    for bit in (0x4, 0x8, 0x10):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            at += 2
            size = count * (2 if unicode else 1)
            text = data[at:at + size].decode("utf-16-le" if unicode else "mbcs")
            at += size
            if bit == 0x10:
                return text
    raise SystemExit("the shortcut names no working folder")


def main(argv):
    if len(argv) < 2:
        raise SystemExit(__doc__)
    command = argv[1]
    if command == "top":
        print(content_top(load(argv[2])[2]))
        return 0
    if command == "compare":
        return compare(argv[2], int(argv[3]), argv[4], int(argv[5]), argv[6])
    if command == "box":
        return box(argv[2], int(argv[3]), argv[4], int(argv[5]), int(argv[6]))
    if command == "lnk-dir":
        print(lnk_dir(argv[2]))
        return 0
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
