// vetrel-lab: the bench's characteristics, oscillograms and measurements from the command line.
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Qt's own notes (a missing runtime directory and the like) are no business of the user's;
// only its critical messages are shown.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

}  // namespace

#include "lab/cli.h"

int main(int argc, char** argv) {
    // No window is ever shown: the offscreen platform serves the fonts of the PNG plot and needs
    // no display. Qt sees only the program's name, so no option of ours is taken for its own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietQt);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = vetrel::lab::RunLab(arguments, out, err);
    out.flush();
    err.flush();
    return status;
}
