// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs on Windows: files through Qt's save file, whose error texts come in the system's
// language already; the devices (NUL, CON, COM1 ...) written directly.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>

#include <windows.h>

#include "lab/outputs/outputs.h"

namespace vetrel::lab {

namespace {

QString Quoted(const QString& text) {
    return QStringLiteral("«") + text + QStringLiteral("»");
}

QString Shown(const Argument& path) {
    return QDir::toNativeSeparators(Echoed(path.text));
}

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

// A device opened by its name as given: Qt's files take device names for invalid file names.
class Device {
public:
    explicit Device(const QString& name) {
        handle_ = ::CreateFileW(reinterpret_cast<const wchar_t*>(name.utf16()), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~Device() {
        if (isOpen()) {
            ::CloseHandle(handle_);
        }
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool write(const QByteArray& data) {
        const char* p = data.constData();
        qsizetype left = data.size();
        while (left > 0) {
            DWORD written = 0;
            const DWORD chunk = DWORD(qMin<qsizetype>(left, 1 << 20));
            if (!::WriteFile(handle_, p, chunk, &written, nullptr)) {
                return false;
            }
            p += written;
            left -= written;
        }
        return true;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

struct Outputs::Target {
    QString option;
    Argument path;
    bool standard = false;
    QSaveFile* file = nullptr;  // a file, replaced at the commit
    Device* device = nullptr;   // a device, written directly
    QByteArray data;
};

Outputs::Outputs(StandardOutput standardOutput) : standardOutput_(standardOutput) {}

Outputs::~Outputs() {
    discard();
}

void Outputs::set(int output, QByteArray data) {
    targets_.at(size_t(output)).data = std::move(data);
}

void Outputs::discard() {
    for (Target& t : targets_) {
        if (t.file != nullptr) {
            t.file->cancelWriting();
            delete t.file;
            t.file = nullptr;
        }
        delete t.device;
        t.device = nullptr;
    }
}

int Outputs::declare(const QString& option, const Argument& path) {
    Target t;
    t.option = option;
    t.path = path;
    const QFileInfo info(path.text);
    const bool device = IsDeviceName(path.text);
    for (const Target& other : targets_) {
        const bool same = (path.text == QLatin1String("-"))
                              ? other.standard
                              : !other.standard && QFileInfo(other.path.text)
                                                           .absoluteFilePath()
                                                           .compare(info.absoluteFilePath(),
                                                                    Qt::CaseInsensitive) == 0;
        if (same) {
            throw UsageError(QStringLiteral("один и тот же файл ") + Quoted(Shown(path)) +
                             QStringLiteral(" указан для ") + other.option + QStringLiteral(" и ") +
                             option);
        }
    }
    const QString fileFailed =
        QStringLiteral("не удалось записать файл ") + Quoted(Shown(path)) + QStringLiteral(": ");
    if (path.text == QLatin1String("-")) {
        expectText();
        t.standard = true;
    } else if (device) {
        t.device = new Device(path.text);
        if (!t.device->isOpen()) {
            const QString reason = LastErrorText();
            delete t.device;
            throw OutputError(fileFailed + reason);
        }
    } else {
        if (info.isDir()) {
            throw OutputError(fileFailed + QStringLiteral("это каталог"));
        }
        if (!QFileInfo(info.absolutePath()).isDir()) {
            throw OutputError(fileFailed + QStringLiteral("нет каталога ") +
                              Quoted(QDir::toNativeSeparators(Echoed(info.absolutePath()))));
        }
        t.file = new QSaveFile(path.text);
        if (!t.file->open(QIODevice::WriteOnly)) {
            const QString reason = t.file->errorString();
            delete t.file;
            throw OutputError(fileFailed + reason);
        }
    }
    targets_.push_back(std::move(t));
    return int(targets_.size()) - 1;
}

bool Outputs::isStandardOutput(int output) const {
    return targets_.at(size_t(output)).standard;
}

void Outputs::commit() {
    auto failed = [](const Target& t, const QString& reason) {
        return OutputError(QStringLiteral("не удалось записать файл ") + Quoted(Shown(t.path)) +
                           QStringLiteral(": ") + reason);
    };
    for (Target& t : targets_) {
        if (t.file != nullptr && (t.file->write(t.data) != t.data.size() || !t.file->flush())) {
            throw failed(t, t.file->errorString());
        }
    }
    for (Target& t : targets_) {
        if (t.device != nullptr) {
            if (!t.device->write(t.data)) {
                throw failed(t, LastErrorText());
            }
            delete t.device;
            t.device = nullptr;
        }
    }
    QByteArray standard;
    for (const Target& t : targets_) {
        if (t.standard) {
            standard += t.data;
        }
    }
    standard += printed_;
    if (!standard.isEmpty()) {
        if (std::fwrite(standard.constData(), 1, size_t(standard.size()), stdout) !=
                size_t(standard.size()) ||
            std::fflush(stdout) != 0) {
            throw OutputError(QStringLiteral("не удалось записать стандартный вывод: ") +
                              SystemErrorText(errno));
        }
    }
    for (Target& t : targets_) {
        if (t.file != nullptr) {
            if (!t.file->commit()) {
                throw failed(t, t.file->errorString());
            }
            delete t.file;
            t.file = nullptr;
        }
    }
}

}  // namespace vetrel::lab
