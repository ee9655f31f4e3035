// SPDX-License-Identifier: GPL-3.0-or-later
// vetrel-lab: the bench's characteristics, oscillograms and measurements from the command line.
#include <QGuiApplication>
#include <QHashFunctions>
#include <QTextStream>

#include <cstdio>
#include <utility>

#include "lab/commands/cli.h"
#include "lab/outputs/outputs.h"
#include "platform/console.h"
#include "platform/text_fonts.h"

namespace {

// Qt's own notes (a missing runtime directory and the like) are no business of the user's;
// only its critical messages are shown.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The descriptors the caller handed, noted before anything opens a file.
    vetrel::lab::StandardOutput started = vetrel::lab::NoteStartingDescriptors();
    vetrel::platform::PrepareCommandLineProgram();
    for (const int fd : {0, 1, 2}) {
        vetrel::platform::HoldClosedStandardStream(fd);
    }
    // No window is ever shown: the offscreen platform serves the fonts of the PNG plot and needs
    // no display. Qt sees only the program's name, so no option of ours is taken for its own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The same command gives the same bytes on every run: Qt's PDF writer lists the fonts in the
    // order of a hash, which is otherwise seeded anew by each process.
    QHashSeed::setDeterministicGlobalSeed();
    qInstallMessageHandler(QuietQt);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    // The fonts ready before any text is laid out; whether text can be drawn is asked where it
    // is drawn, so that a run that draws none never fails for want of fonts.
    vetrel::platform::PrepareTextFonts();

    const QList<QByteArray> arguments = vetrel::platform::CommandLineWords(argc, argv);
    QTextStream err(stderr);
    const int status = vetrel::lab::RunLab(arguments, std::move(started), err);
    err.flush();
    return status;
}
