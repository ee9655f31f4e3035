// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "platform/errors.h"

namespace vetrel::platform {

// The failure of ReadPictureFile (bitmap_loader.h), on every system alike.
[[noreturn]] inline void CannotOpen(const QString& name) {
    throw PlatformError("Cannot open file " + name.toStdString());
}

}  // namespace vetrel::platform
