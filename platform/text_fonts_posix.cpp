// SPDX-License-Identifier: GPL-3.0-or-later
// Linux: fontconfig knows every font of the system and of the user, and finds Liberation Sans
// for Arial by itself. (The browser edition has no command-line program.)
#include <QString>

#include "platform/system.h"

namespace vetrel::platform {

void AddSystemTextFonts() {}

QString WhereTextFontsAreLooked() {
    return QStringLiteral("среди шрифтов, известных fontconfig");
}

}  // namespace vetrel::platform
