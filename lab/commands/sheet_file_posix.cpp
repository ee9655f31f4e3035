// SPDX-License-Identifier: GPL-3.0-or-later
// A student's sheet read on a POSIX system: by the name's own bytes, which need not be valid in
// the locale's encoding.
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "lab/commands/command.h"

namespace vetrel::lab {

QByteArray ReadSheetFile(const Argument& path, QString* error) {
    const bool standardInput = path.text == QLatin1String("-");
    const int fd = standardInput ? 0 : ::open(path.raw.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("не удалось открыть: ") + SystemErrorText(errno);
        return {};
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            *error = QStringLiteral("не удалось прочитать: ") + SystemErrorText(errno);
            break;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, n);
        if (bytes.size() > kLargestSheet) {
            // A device or a huge file: no sheet is that long, so stop reading.
            *error = SheetTooLarge();
            break;
        }
    }
    if (!standardInput) {
        ::close(fd);
    }
    return error->isEmpty() ? bytes : QByteArray();
}

}  // namespace vetrel::lab
