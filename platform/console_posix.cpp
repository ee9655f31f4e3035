// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line programs' streams, words and fonts folder on Linux (and in the browser, which
// has no command line of its own).
#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

namespace vetrel::platform {

QString SystemFontsFolder() {
    return QString();
}

void PrepareCommandLineProgram() {}

bool HoldClosedStandardStream(int fd) {
    if (::fcntl(fd, F_GETFD) != -1) {
        return false;
    }
    const int held = ::open("/dev/null", O_RDWR);
    if (held >= 0 && held != fd) {
        ::dup2(held, fd);
        ::close(held);
    }
    return true;
}

QList<QByteArray> CommandLineWords(int argc, char** argv) {
    // File names are the bytes as given, valid UTF-8 or not.
    QList<QByteArray> words;
    for (int i = 1; i < argc; ++i) {
        words << QByteArray(argv[i]);
    }
    return words;
}

QString CommandLineText(const QByteArray& word) {
    return QString::fromLocal8Bit(word);
}

}  // namespace vetrel::platform
