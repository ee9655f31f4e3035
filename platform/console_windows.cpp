// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line programs' streams, words and fonts folder on Windows.
#include "platform/console.h"

#include <QByteArray>
#include <QtGlobal>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// SHGetKnownFolderPath, FOLDERID_Fonts
#include <knownfolders.h>
#include <shlobj.h>
// CommandLineToArgvW
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

namespace vetrel::platform {

namespace {

// A buffer far larger than any text the program prints to a console (its longest, the help, is
// a few kilobytes): the C library writes a buffered stream's text out in one piece when it is
// flushed, where an unbuffered one (a console's, by default) goes out a byte at a time.
constexpr size_t kConsoleBuffer = size_t(1) << 20;

UINT previousOutputCodePage = 0;

bool IsConsole(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// Both streams' last text goes out in UTF-8 before the console gets its own code page back.
void RestoreConsoleCodePage() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (previousOutputCodePage != 0) {
        ::SetConsoleOutputCP(previousOutputCodePage);
    }
}

void PrepareStandardStreams() {
    bool console = false;
    for (FILE* stream : {stdout, stderr}) {
        const int fd = ::_fileno(stream);
        if (fd < 0) {
            continue;  // no such stream (a program started without one)
        }
        ::_setmode(fd, _O_BINARY);
        if (IsConsole(fd)) {
            std::setvbuf(stream, nullptr, _IOFBF, kConsoleBuffer);
            console = true;
        }
    }
    if (console) {
        const UINT current = ::GetConsoleOutputCP();
        if (current != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
            previousOutputCodePage = current;
        }
        std::atexit(RestoreConsoleCodePage);
    }
}

}  // namespace

QString SystemFontsFolder() {
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &path))) {
        folder = QString::fromWCharArray(path);
    }
    ::CoTaskMemFree(path);
    return folder;
}

void PrepareCommandLineProgram() {
    PrepareStandardStreams();
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
        const QString folder = SystemFontsFolder();
        if (!folder.isEmpty()) {
            // Qt reads the variable in the local 8-bit code page.
            qputenv("QT_QPA_FONTDIR", folder.toLocal8Bit());
        }
    }
}

bool HoldClosedStandardStream(int /*fd*/) {
    return false;
}

QList<QByteArray> CommandLineWords(int /*argc*/, char** /*argv*/) {
    // argv holds the words in the ANSI code page, which loses every letter outside it (Cyrillic
    // under a Western code page); the wide command line holds them all, passed on as UTF-8.
    QList<QByteArray> words;
    int count = 0;
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) {
            words << QString::fromWCharArray(wide[i]).toUtf8();
        }
        ::LocalFree(wide);
    }
    return words;
}

QString CommandLineText(const QByteArray& word) {
    return QString::fromUtf8(word);
}

}  // namespace vetrel::platform
