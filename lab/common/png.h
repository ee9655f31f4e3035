// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>

namespace vetrel::lab {

// The bytes of a PNG file of `image` at Qt's `quality` (-1: its default; the compression level
// only, PNG being lossless). An image that could not be allocated (a null one) or an encoder
// that fails throws OutputError: nothing is then written.
QByteArray EncodePng(const QImage& image, int quality = -1);

// Throws OutputError when `image`, of `width` x `height` pixels, could not be allocated.
void CheckAllocated(const QImage& image, int width, int height);

}  // namespace vetrel::lab
