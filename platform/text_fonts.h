// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

namespace vetrel::platform {

// The font the command-line programs' figures write their labels in, before its size: Arial as
// the figures are laid out for, its metric twin Liberation Sans where the system lacks Arial
// (fontconfig finds it for the name on Linux; on Windows PrepareTextFonts puts it in), drawn with
// vertical hinting only, as Debian's fontconfig hints, on every system: the glyphs keep their
// designed widths and places, so that the same font gives the same figures everywhere (Windows'
// full hinting would move each letter to a whole pixel).
QFont FigureFont();

// Readies the fonts that the command-line programs draw text in (figures, the answer key). Call
// it right after the QGuiApplication exists, before any text is laid out (a text laid out before
// would keep the fonts it found then); each call after the first does nothing.
//
// On Linux fontconfig knows the system's fonts. On Windows Qt's offscreen platform reads only the
// fonts folder that QT_QPA_FONTDIR names (the system's fonts folder, which
// PrepareCommandLineProgram gives it); the program adds the fonts that Windows knows outside that
// folder by its registry (HKLM and, for fonts installed for one user only, HKCU:
// ...\Windows NT\CurrentVersion\Fonts, which names them by full path), and, where no font of the
// figures' family is there, the Liberation Sans that it carries. A fonts folder that the user
// names with QT_QPA_FONTDIR is taken alone, as named.
void PrepareTextFonts();

// Whether the command-line programs can draw their text: empty when they can, else a message
// saying why not (one line, in Russian, naming where fonts were looked for). A run that cannot
// must fail with it rather than write pictures whose letters are missing. Prepares the fonts
// first where PrepareTextFonts was not called; asked once, the answer kept.
QString TextFontProblem();

}  // namespace vetrel::platform
