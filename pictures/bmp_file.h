// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>

namespace vetrel::pictures {

// Encodes an image as a classic Windows bitmap file: BITMAPFILEHEADER, BITMAPINFOHEADER
// (40 bytes), 24 bits per pixel, no compression, no colour table, rows stored bottom-up and each
// padded to a multiple of 4 bytes, 96 dpi. Only the RGB of each pixel is kept.
QByteArray EncodeBmp24(const QImage& image);

}  // namespace vetrel::pictures
