// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_fonts.h"

#include "platform/system.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>

namespace vetrel::platform {

namespace {

QString FigureFamily() {
    return QStringLiteral("Arial");
}

// What the programs write on their figures and in the key: Russian and Latin letters, figures,
// and the signs of the units and formulas.
QString TextSample() {
    return QStringLiteral(
        "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,:;()%+=/−–—«»");
}

// Why `font` cannot draw the programs' text, or empty.
QString FontProblem(const QFont& font) {
    // The family Qt draws `font` in, and whether it writes Russian: where the system has no font
    // at all, fontconfig still names its aliases (Sans Serif...), which hold no letter.
    const QString drawn = QFontInfo(font).family();
    if (drawn.isEmpty() ||
        !QFontDatabase::writingSystems(drawn).contains(QFontDatabase::Cyrillic)) {
        return QStringLiteral("нет шрифта с русскими буквами (искали ") +
               WhereTextFontsAreLooked() +
               QStringLiteral(
                   "): надписи рисунков и текст не записать; нужен, например, Arial "
                   "или Liberation Sans");
    }
    const QRawFont raw = QRawFont::fromFont(font);
    QString missing;
    const QString sample = TextSample();
    for (const QChar c : sample) {
        if (!raw.isValid() || !raw.supportsCharacter(c)) {
            missing += c;
        }
    }
    if (!missing.isEmpty()) {
        return QStringLiteral("в шрифте «") + drawn + QStringLiteral("» (искали ") +
               WhereTextFontsAreLooked() + QStringLiteral(") нет знаков «") + missing.left(12) +
               QStringLiteral(
                   "»: надписи рисунков и текст не записать; нужен шрифт с русскими "
                   "буквами, например Arial или Liberation Sans");
    }
    return QString();
}

QString Problem() {
    if (QFontDatabase::families().isEmpty()) {
        return QStringLiteral("нет ни одного шрифта (искали ") + WhereTextFontsAreLooked() +
               QStringLiteral("): надписи рисунков и текст не записать");
    }
    QFont font = FigureFont();
    font.setPixelSize(16);
    return FontProblem(font);
}

}  // namespace

QFont FigureFont() {
    QFont font(FigureFamily());
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

void PrepareTextFonts() {
    Q_ASSERT(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr);
    static bool prepared = false;
    if (!prepared) {
        prepared = true;
        AddSystemTextFonts();
    }
}

QString TextFontProblem() {
    PrepareTextFonts();
    static const QString problem = Problem();
    return problem;
}

}  // namespace vetrel::platform
