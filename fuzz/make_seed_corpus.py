#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the fuzzer's seed corpus: a few tiny Windows bitmaps, valid and not."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "bitmap_loader")


def info_header(size, w, h, bits, comp=0, colors=0, image_size=0):
    head = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, comp, image_size, 2835, 2835, colors, 0)
    return struct.pack("<I", size) + head[4:] + b"\0" * (size - 40)


def bmp(header, table, data, offset=None):
    if offset is None:
        offset = 14 + len(header) + len(table)
    file_header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    return file_header + header + table + data


def rows(w, h, bits, pixel):
    stride = (w * bits + 31) // 32 * 4
    out = b""
    for y in range(h):
        row = b"".join(pixel(x, y) for x in range(w)) if bits >= 8 else pixel(None, y)
        out += row + b"\0" * (stride - len(row))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {}
    seeds["valid_24bit_3x2.bmp"] = bmp(
        info_header(40, 3, 2, 24), b"",
        rows(3, 2, 24, lambda x, y: bytes([x * 80, y * 120, 200])))
    seeds["valid_24bit_topdown_v5.bmp"] = bmp(
        info_header(124, 2, -2, 24), b"", rows(2, 2, 24, lambda x, y: bytes([x, y, 9])))
    palette = b"".join(bytes([i * 60, 255 - i * 60, 128, 0]) for i in range(4))
    seeds["valid_8bit_4x3_palette.bmp"] = bmp(
        info_header(40, 4, 3, 8, colors=4), palette,
        rows(4, 3, 8, lambda x, y: bytes([(x + y) % 4])))
    seeds["valid_1bit_9x2.bmp"] = bmp(
        info_header(40, 9, 2, 1), b"\0\0\0\0\xff\xff\xff\0",
        rows(9, 2, 1, lambda _, y: bytes([0xAA >> y, 0x80])))
    seeds["valid_4bit_rle_4x2.bmp"] = bmp(
        info_header(40, 4, 2, 4, comp=2, colors=2), b"\0\0\0\0\xff\xff\xff\0",
        bytes([4, 0x10, 0, 0, 0, 4, 0x01, 0x10, 0, 1]))
    seeds["valid_8bit_rle_5x2.bmp"] = bmp(
        info_header(40, 5, 2, 8, comp=1, colors=2), b"\0\0\0\0\xff\xff\xff\0",
        bytes([5, 1, 0, 0, 0, 3, 0, 1, 0, 0, 2, 1, 0, 1]))
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    seeds["valid_16bit_565_2x2.bmp"] = bmp(
        info_header(40, 2, 2, 16, comp=3), masks,
        rows(2, 2, 16, lambda x, y: struct.pack("<H", 0xF800 >> (x * 5 + y))))
    seeds["valid_32bit_2x1.bmp"] = bmp(
        info_header(40, 2, 1, 32), b"", rows(2, 1, 32, lambda x, y: bytes([1, 2, 3, 4])))
    core = struct.pack("<IHHHH", 12, 2, 2, 1, 24)
    seeds["valid_core_24bit_2x2.bmp"] = bmp(core, b"", rows(2, 2, 24, lambda x, y: b"\x10\x20\x30"))
    full = seeds["valid_24bit_3x2.bmp"]
    seeds["invalid_truncated_pixels.bmp"] = full[:-1]
    seeds["invalid_huge_width.bmp"] = bmp(info_header(40, 100000, 1, 24), b"", b"\0" * 12)
    seeds["invalid_bits_7.bmp"] = bmp(info_header(40, 1, 1, 7), b"", b"\0" * 4)
    seeds["invalid_rle_unterminated.bmp"] = bmp(
        info_header(40, 4, 2, 8, comp=1), b"\0" * 1024, bytes([4, 1, 0, 0]))
    seeds["invalid_empty.bmp"] = b""
    png_row = zlib.compress(b"\0\xff\0\0")
    seeds["invalid_png.bmp"] = (
        b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)
        + b"\0\0\0\0" + struct.pack(">I", len(png_row)) + b"IDAT" + png_row + b"\0\0\0\0")
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
