// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vetrel::platform {

// The largest picture the loader accepts, in pixels per side. Buttons are 80 x 21; anything
// beyond this is refused from its header, before pixel memory is allocated.
constexpr int kMaxBitmapSide = 4096;

// The most bytes read from a picture file: room for the largest accepted picture (32 bits per
// pixel) with its headers, colour table and some slack. A file may be longer (bytes after the
// pixels are allowed), but nothing past this is ever read, so a huge file cannot exhaust memory.
constexpr qsizetype kMaxPictureFileBytes =
    qsizetype(kMaxBitmapSide) * kMaxBitmapSide * 4 + (qsizetype(1) << 20);

// Reads a regular file, at most kMaxPictureFileBytes of it, without ever blocking: it is opened
// non-blocking and checked on the opened descriptor, so a FIFO, device or directory of that name
// is refused. On Windows it is opened with writing by others denied (read sharing only) and
// must be a disk file: a file open for writing elsewhere, a device (NUL, COM1) or a pipe is
// refused. `name` is used as given; a bare name is looked up in the current directory.
// Throws PlatformError "Cannot open file NAME" where NAME is `name` as given.
QByteArray ReadPictureFile(const QString& name);

// Decodes the bytes of a Windows bitmap file (BITMAPCOREHEADER, BITMAPINFOHEADER, V4 or V5
// header; 1, 4, 8, 16, 24 or 32 bits per pixel; uncompressed, RLE4, RLE8 or bit fields) into a
// Format_RGB32 image. Throws PlatformError "Bitmap image is not valid" for anything that is no
// complete, sane Windows bitmap: a wrong signature or header, a side of 0 or above
// kMaxBitmapSide, pixel data shorter than the header promises. Uncompressed 24-bit pictures
// under a plain info header (the kind the program's pictures are) are decoded here straight from
// `bytes`; the others by Qt's reader, after the same checks.
QImage DecodeWindowsBitmap(const QByteArray& bytes);

// DecodeWindowsBitmap for a picture compiled into the program uncompressed, read once: its
// bytes' memory pages are given back to the system after decoding (ReleaseProgramFilePages),
// so that a picture shown from its decoded pixels is not resident twice. The bytes stay valid.
QImage DecodeCompiledBitmap(const QByteArray& bytes);

}  // namespace vetrel::platform
