// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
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
#ifdef __EMSCRIPTEN__
    // Qt in the browser knows only the DejaVu and Vera fonts it carries; the layouts are
    // designed for Liberation Sans, so the program carries it too (regular and bold, embedded
    // by the web build under :/fonts).
    for (const char* file :
         {":/fonts/LiberationSans-Regular.ttf", ":/fonts/LiberationSans-Bold.ttf"}) {
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
    // Hinted as Debian's fontconfig hints them on the desktop (hintslight: vertical only), so
    // the glyphs are drawn as there; FreeType alone would hint fully.
    QFont font = QGuiApplication::font();
    font.setHintingPreference(QFont::PreferVerticalHinting);
    QGuiApplication::setFont(font);
#endif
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
