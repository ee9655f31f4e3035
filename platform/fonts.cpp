// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace vetrel::platform {

namespace {

struct Substitute {
    const char* family;      // as the layouts name it
    QStringList candidates;  // installed replacements, the first found serves
};

}  // namespace

void InstallFontSubstitutes() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    const Substitute substitutes[] = {
        {"MS Sans Serif", {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")}},
        // Fontconfig finds Liberation Sans for Arial by itself; Qt's own font list (the Windows
        // edition's, where a system lacks Arial) does not.
        {"Arial", {QStringLiteral("Liberation Sans")}},
    };
    for (const Substitute& s : substitutes) {
        const QString family = QString::fromLatin1(s.family);
        if (!QFontDatabase::hasFamily(family)) {
            QFont::insertSubstitutions(family, s.candidates);
        }
    }
}

}  // namespace vetrel::platform
