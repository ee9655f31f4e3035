// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vetrel::platform {

// Readies a program that shows no window and writes its results to the standard streams (the
// lab companion). Call it first in main, before the QGuiApplication exists, once.
//
// - The standard output and error pass the bytes written unchanged to files and pipes: UTF-8
//   text, and CRLF stays CRLF (no text-mode translation on Windows).
// - On Windows, where a stream is a console, the console is switched to UTF-8 while the program
//   runs and gets each text in one write, never a letter split between two writes (a console
//   decodes every write alone, so a split letter shows as two boxes). The console's own code
//   page comes back when the program ends.
// - Qt's offscreen platform, which draws the figures, reads its fonts from the folder that
//   QT_QPA_FONTDIR names; where it names none, the system's fonts folder is used (on Windows
//   the static Qt would otherwise look below the folder it was built in, on another machine).
//   On Linux fontconfig finds the fonts and nothing is set.
void PrepareCommandLineProgram();

// The folder of the system's fonts that PrepareCommandLineProgram gives the offscreen platform:
// on Windows the known folder Fonts (C:\Windows\Fonts), empty elsewhere or when it is unknown.
QString SystemFontsFolder();

}  // namespace vetrel::platform
