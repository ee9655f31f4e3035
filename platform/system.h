// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QString>
#include <QtGlobal>

#include <optional>

class QWindow;

namespace vetrel::platform {

// What differs between the systems and editions, for the platform layer's own units. Each is
// defined once per system in a file that the build picks (platform/CMakeLists.txt):
// system_windows.cpp or system_posix.cpp (Linux and the browser), and edition_desktop.cpp
// (Linux and Windows) or edition_web.cpp (the browser). Nothing outside platform/ includes this.

// -- system_*.cpp (platform_gui)

// The decimal separator of the user's regional settings, empty when the system names none.
QString RegionalDecimalSeparator();
// The path the program's title is taken from: on Windows the executable as the system holds it
// (GetModuleFileNameW), whatever name or case it was started by; elsewhere the first argument,
// the name it was started by.
QString ProgramPathForTitle();
// Whether a layout's font shown in a replacement is hinted vertically only: on Windows, whose
// full hinting would change the replacement's glyph widths; elsewhere fontconfig decides.
bool HintReplacedFontsVertically();

// -- resident_pages_linux.cpp (Linux) or resident_pages_kept.cpp (elsewhere), (platform_gui)

// Gives back to the system the memory pages wholly inside `data` .. `data + size`, bytes of the
// program's own file (its read-only data) that it has read and will not read soon: on Linux they
// leave the process's resident memory, staying in the system's file cache, and are mapped again
// from there if read again; elsewhere nothing is done. Nothing is done, and false returned,
// where the bytes do not lie within one loaded program file.
bool ReleaseProgramFilePages(const void* data, qsizetype size);

// -- text_fonts_*.cpp (platform_gui)

// Adds the fonts this system knows outside what Qt's font database reads by itself, for the
// command-line programs' text (text_fonts.h): on Windows the fonts its registry names outside the
// fonts folder and, where no font of the figures' family is there, the one the program carries;
// nothing on Linux, whose fontconfig knows them all.
void AddSystemTextFonts();
// Where the fonts were looked for, as a message names it ("среди шрифтов системы").
QString WhereTextFontsAreLooked();

// -- window_frame_x11.cpp (Linux) or window_frame_qt.cpp (platform)

// Whether window frames are asked of the window system by the program itself (an X server,
// where Qt runs on X11) rather than of Qt.
bool FramesFromWindowSystem();
// Only where FramesFromWindowSystem(): the frame a window manager will give `window` before it
// is mapped, empty when it cannot be known then; the frame around it once it is on screen,
// empty when it cannot be measured. In device-independent pixels.
std::optional<QMargins> WindowSystemFrameBeforeShowing(QWindow* window);
std::optional<QMargins> WindowSystemFrameOfMappedWindow(QWindow* window);

// -- font_names_fontconfig.cpp (Linux) or font_names_qt.cpp (elsewhere), (platform)

// Makes the installed family `installed` answer requests for the family `missing` as well, the
// request keeping its name (QFont::family() stays `missing`); false where this system leaves
// that to Qt's font substitutions. On Linux the name becomes an alias of the installed family in
// Qt's font database: a request for it then matches the family at once, where a substitution is
// tried only after fontconfig's fallbacks for the missing name have been sorted, and the fonts
// then load with the request's own name and hinting, the same files and glyphs.
bool AnswerMissingFamilyWith(const QString& missing, const QString& installed);

// -- edition_*.cpp (platform)

// The fonts the program carries itself, installed before the layouts' substitutes are chosen:
// Liberation Sans in the browser, whose Qt knows only the fonts it brings; none on the desktop.
void InstallCarriedFonts();
// A report of an error written where the program's terminal is as well: the browser's console;
// nothing on the desktop, where the box says it.
void EchoToConsole(const QString& title, const QString& message);

}  // namespace vetrel::platform
