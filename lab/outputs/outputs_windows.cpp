// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs on Windows: files through Qt's save file, whose error texts come in the system's
// language already; the devices (NUL, CON, COM1 ...) written directly.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include <windows.h>

#include "lab/outputs/outputs.h"

namespace vetrel::lab {

namespace {

// A name that Windows takes for a device in any folder and with any extension ("NUL",
// "nul.csv", "C:\\work\\CON"), or a device path ("\\\\.\\COM3").
bool IsDeviceName(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    if (native.startsWith(QLatin1String("\\\\.\\"))) {
        return true;
    }
    QString base = native.mid(native.lastIndexOf(QLatin1Char('\\')) + 1);
    base = base.left(base.indexOf(QLatin1Char('.'))).trimmed().toUpper();
    static const QStringList kDevices = {
        QStringLiteral("NUL"), QStringLiteral("CON"),    QStringLiteral("PRN"),
        QStringLiteral("AUX"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$"),
    };
    if (kDevices.contains(base)) {
        return true;
    }
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
}

// The system's own wording of its last error.
QString LastErrorText() {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, ::GetLastError(), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString reason = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                : QStringLiteral("системная ошибка");
    ::LocalFree(text);
    return reason;
}

}  // namespace

// A file through Qt's save file, which discards its temporary unless committed; or a device,
// opened by its name as given (Qt's files take device names for invalid file names).
struct Outputs::Target {
    std::unique_ptr<QSaveFile> file;
    HANDLE device = INVALID_HANDLE_VALUE;

    ~Target() {
        if (device != INVALID_HANDLE_VALUE) {
            ::CloseHandle(device);
        }
    }
};

StandardOutput NoteStartingDescriptors() {
    return {};
}

std::shared_ptr<Outputs::Target> Outputs::open(const Argument& path, QByteArray& identity) const {
    const QFileInfo info(path.text);
    identity = info.absoluteFilePath().toLower().toUtf8();  // Windows' names know no case
    auto target = std::make_shared<Target>();
    if (IsDeviceName(path.text)) {
        target->device = ::CreateFileW(reinterpret_cast<const wchar_t*>(path.text.utf16()),
                                       GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (target->device == INVALID_HANDLE_VALUE) {
            throw OutputError(LastErrorText());
        }
        return target;
    }
    if (info.isDir()) {
        throw OutputError(QStringLiteral("это каталог"));
    }
    if (!QFileInfo(info.absolutePath()).isDir()) {
        throw OutputError(QStringLiteral("нет каталога ") + QuotedName(info.absolutePath()));
    }
    target->file = std::make_unique<QSaveFile>(path.text);
    if (!target->file->open(QIODevice::WriteOnly)) {
        throw OutputError(target->file->errorString());
    }
    return target;
}

bool Outputs::replaces(const Target& target) {
    return target.file != nullptr;
}

void Outputs::write(Target& target, const QByteArray& data) {
    if (target.file != nullptr) {
        if (target.file->write(data) != data.size() || !target.file->flush()) {
            throw OutputError(target.file->errorString());
        }
        return;
    }
    const char* p = data.constData();
    for (qsizetype left = data.size(); left > 0;) {
        DWORD written = 0;
        if (!::WriteFile(target.device, p, DWORD(qMin<qsizetype>(left, 1 << 20)), &written,
                         nullptr)) {
            throw OutputError(LastErrorText());
        }
        p += written;
        left -= written;
    }
    ::CloseHandle(std::exchange(target.device, INVALID_HANDLE_VALUE));
}

void Outputs::writeStandardOutput(const QByteArray& data) const {
    if (std::fwrite(data.constData(), 1, size_t(data.size()), stdout) != size_t(data.size()) ||
        std::fflush(stdout) != 0) {
        throw OutputError(SystemErrorText(errno));
    }
}

void Outputs::replaceFiles() {
    for (Output& output : outputs_) {
        if (output.target != nullptr && output.target->file != nullptr &&
            !output.target->file->commit()) {
            throw OutputError(QStringLiteral("не удалось записать файл ") +
                              QuotedName(output.path.text) + QStringLiteral(": ") +
                              output.target->file->errorString());
        }
    }
}

}  // namespace vetrel::lab
