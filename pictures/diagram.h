// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

namespace vetrel::pictures {

// The block diagram of the main window, compiled into the program as the resource
// ":/pictures/diagram.bmp": 463 x 218 pixels, 24 bits per pixel, white, black and orange only.
// Returns a null image only if the resource is not linked in.
QImage LoadDiagram();

}  // namespace vetrel::pictures
