#include "lab/output.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vetrel::lab {

namespace {

QString Reason(const QString& path, const QSaveFile& file) {
    const QFileInfo info(path);
    if (info.isDir()) {
        return QStringLiteral("это каталог");
    }
    const QFileInfo directory(info.absolutePath());
    if (!directory.exists()) {
        return QStringLiteral("нет каталога «") + QDir::toNativeSeparators(info.absolutePath()) +
               QStringLiteral("»");
    }
    if (!directory.isDir()) {
        return QStringLiteral("«") + QDir::toNativeSeparators(info.absolutePath()) +
               QStringLiteral("» — не каталог");
    }
    if (!directory.isWritable() || (info.exists() && !info.isWritable())) {
        return QStringLiteral("нет прав на запись");
    }
    return file.errorString();
}

}  // namespace

void WriteOutputFile(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
    if (!written) {
        throw OutputError(QStringLiteral("не удалось записать файл «") +
                          QDir::toNativeSeparators(path) + QStringLiteral("»: ") +
                          Reason(path, file));
    }
}

}  // namespace vetrel::lab
