// SPDX-License-Identifier: GPL-3.0-or-later
// vetrel-lab: the bench's characteristics, oscillograms and measurements from the command line.
#include <QGuiApplication>
#include <QHashFunctions>
#include <QTextStream>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
// CommandLineToArgvW
#include <shellapi.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "lab/commands/cli.h"
#include "platform/console.h"

namespace {

// Qt's own notes (a missing runtime directory and the like) are no business of the user's;
// only its critical messages are shown.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

// A standard descriptor that the caller closed is held by /dev/null, so that no file the
// program opens gets its number and takes text meant for the terminal; true when it was closed.
bool HoldClosedDescriptor(int fd) {
#ifdef Q_OS_WIN
    Q_UNUSED(fd);
    return false;
#else
    if (::fcntl(fd, F_GETFD) != -1) {
        return false;
    }
    const int held = ::open("/dev/null", O_RDWR);
    if (held >= 0 && held != fd) {
        ::dup2(held, fd);
        ::close(held);
    }
    return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    vetrel::platform::PrepareCommandLineProgram();
    HoldClosedDescriptor(0);
    const bool outClosed = HoldClosedDescriptor(1);
    HoldClosedDescriptor(2);
    // No window is ever shown: the offscreen platform serves the fonts of the PNG plot and needs
    // no display. Qt sees only the program's name, so no option of ours is taken for its own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The same command gives the same bytes on every run: Qt's PDF writer lists the fonts in the
    // order of a hash, which is otherwise seeded anew by each process.
    QHashSeed::setDeterministicGlobalSeed();
    qInstallMessageHandler(QuietQt);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    QList<QByteArray> arguments;
#ifdef Q_OS_WIN
    // argv holds the words in the ANSI code page, which loses every letter outside it (Cyrillic
    // under a Western code page); the wide command line holds them all, passed on as UTF-8.
    Q_UNUSED(argv);
    int wordCount = 0;
    if (LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &wordCount)) {
        for (int i = 1; i < wordCount; ++i) {
            arguments << QString::fromWCharArray(words[i]).toUtf8();
        }
        ::LocalFree(words);
    }
    Q_UNUSED(argc);
#else
    // File names are the bytes as given, valid UTF-8 or not.
    for (int i = 1; i < argc; ++i) {
        arguments << QByteArray(argv[i]);
    }
#endif
    QTextStream err(stderr);
    const int status = vetrel::lab::RunLab(arguments, {1, outClosed}, err);
    err.flush();
    return status;
}
