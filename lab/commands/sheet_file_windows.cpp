// SPDX-License-Identifier: GPL-3.0-or-later
// A student's sheet read on Windows, whose command line gives names as UTF-8.
#include <QFile>
#include <QFileInfo>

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
        // In Russian where the reason is plain; Qt's own wording otherwise.
        const QFileInfo info(file.fileName());
        *error = QStringLiteral("не удалось открыть: ") +
                 (!info.exists() ? QStringLiteral("нет такого файла")
                  : info.isDir() ? QStringLiteral("это папка, а не файл")
                                 : file.errorString());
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
