// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace vetrel::pictures {

// The block diagram of the main window, compiled into the program uncompressed as the resource
// ":/pictures/diagram.bmp": a Windows bitmap of 463 x 218 pixels, 24 bits per pixel, white,
// black and orange only. Returns the file's bytes where the resource holds them (nothing is
// copied or inflated; they stay valid for the program's life), for the bitmap decoder
// (platform/bitmap_loader.h). Empty only if the resource is not linked in, or not stored as
// it should be.
QByteArray DiagramFile();

}  // namespace vetrel::pictures
