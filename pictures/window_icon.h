// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

namespace vetrel::pictures {

// The program's icon for its windows, the same picture as the icon theme's 64-pixel PNG, kept
// beside it as its bare pixels so that the program shows it without decoding anything: no image
// format is probed, no image plugin loaded, no PNG inflated. vetrel-pictures writes the file;
// it is compiled in uncompressed as the resource ":/icons/vetrel_64.rgba".
//
// The file: kWindowIconSize rows of kWindowIconSize pixels, the top row first, each pixel 4
// bytes, red, green, blue and alpha, alpha not premultiplied (QImage::Format_RGBA8888, the
// same bytes on every byte order); no header.
inline constexpr int kWindowIconSize = 64;
inline constexpr const char* kWindowIconPixelsFileName = "vetrel_64.rgba";
inline constexpr qsizetype kWindowIconPixelsBytes =
    qsizetype(kWindowIconSize) * kWindowIconSize * 4;

// The compiled-in icon as an RGBA8888 image over the resource's own bytes (read-only, nothing
// copied until the image is changed). A null image if the resource is missing or not
// kWindowIconPixelsBytes long, stored compressed included (it is read in place).
QImage WindowIcon();

}  // namespace vetrel::pictures
