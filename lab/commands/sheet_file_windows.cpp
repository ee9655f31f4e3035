// SPDX-License-Identifier: GPL-3.0-or-later
// A student's sheet read on Windows, whose command line gives names as UTF-8.
#include <QFile>

#include <cstdio>

#include "lab/commands/command.h"

namespace vetrel::lab {

QByteArray ReadSheetFile(const Argument& path, QString* error) {
    QFile file;
    const bool opened =
        path.text == QLatin1String("-")
            ? file.open(stdin, QIODevice::ReadOnly)
            : (file.setFileName(QString::fromUtf8(path.raw)), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *error = QStringLiteral("не удалось открыть: ") + file.errorString();
        return {};
    }
    const QByteArray bytes = file.read(kLargestSheet + 1);
    if (bytes.size() > kLargestSheet) {
        *error = SheetTooLarge();
        return {};
    }
    return bytes;
}

}  // namespace vetrel::lab
