// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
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

// A standard descriptor (0, 1 or 2) that the caller closed is held by /dev/null, so that no file
// the program opens gets its number and takes text meant for the terminal; true when it was
// closed. Windows hands no closed descriptor on: always false there.
bool HoldClosedStandardStream(int fd);

// The words of the command line after the program's name, as bytes: on Linux argv's bytes as
// given (file names valid UTF-8 or not); on Windows the wide command line's words in UTF-8, since
// argv holds them in the ANSI code page, which loses every letter outside it.
QList<QByteArray> CommandLineWords(int argc, char** argv);
// The text of such a word: from the local 8-bit encoding on Linux, from UTF-8 on Windows.
QString CommandLineText(const QByteArray& word);

}  // namespace vetrel::platform
