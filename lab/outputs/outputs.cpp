// SPDX-License-Identifier: GPL-3.0-or-later
// What the outputs do the same way on every system; outputs_posix.cpp and outputs_windows.cpp
// name, write and replace the files.
#include "lab/outputs/outputs.h"

#include <QDir>

#include <cerrno>
#include <utility>

namespace vetrel::lab {

QString SystemErrorText(int error) {
    // The wording of the Russian system messages, so that a reason reads the same whatever
    // language the system's own messages are in (and where they are not installed at all).
    struct Wording {
        int error;
        const char* text;
    };
    static const Wording kWordings[] = {
        {ENOSPC, "Нет места на устройстве"},
        {EACCES, "Отказано в доступе"},
        {EPERM, "Операция не позволена"},
        {EROFS, "Файловая система доступна только для чтения"},
        {ENOENT, "Нет такого файла или каталога"},
        {EISDIR, "Это каталог"},
        {ENOTDIR, "Это не каталог"},
        {EIO, "Ошибка ввода/вывода"},
        {EFBIG, "Файл слишком велик"},
        {ENAMETOOLONG, "Слишком длинное имя файла"},
        {EBADF, "Неверный дескриптор файла"},
        {EPIPE, "Обрыв канала"},
        {EINVAL, "Недопустимый аргумент"},
        {ENXIO, "Нет такого устройства или адреса"},
        {ENODEV, "Нет такого устройства"},
        {EEXIST, "Файл существует"},
        {EBUSY, "Устройство или ресурс занято"},
        {EMFILE, "Слишком много открытых файлов"},
        {ENFILE, "Слишком много открытых файлов в системе"},
        {EAGAIN, "Ресурс временно недоступен"},
        {ENOMEM, "Невозможно выделить память"},
        {EINTR, "Прерван системный вызов"},
        {EXDEV, "Недопустимая ссылка между устройствами"},
        {ENOSYS, "Функция не реализована"},
        {ESPIPE, "Недопустимая операция смещения"},
        {ENOTEMPTY, "Каталог не пуст"},
#ifdef EDQUOT
        {EDQUOT, "Превышена дисковая квота"},
#endif
#ifdef ELOOP
        {ELOOP, "Слишком много уровней символьных ссылок"},
#endif
#ifdef ETXTBSY
        {ETXTBSY, "Текстовый файл занят"},
#endif
#ifdef EOPNOTSUPP
        {EOPNOTSUPP, "Операция не поддерживается"},
#endif
#ifdef ESTALE
        {ESTALE, "Устаревший дескриптор файла"},
#endif
#ifdef ETIMEDOUT
        {ETIMEDOUT, "Время ожидания соединения истекло"},
#endif
#ifdef ECONNRESET
        {ECONNRESET, "Соединение сброшено другой стороной"},
#endif
    };
    for (const Wording& w : kWordings) {
        if (w.error == error) {
            return QString::fromUtf8(w.text);
        }
    }
    // No wording of the system's own here: it may be in another language.
    return QStringLiteral("системная ошибка ") + QString::number(error);
}

QString QuotedName(const QString& name) {
    return QStringLiteral("«") + QDir::toNativeSeparators(Echoed(name)) + QStringLiteral("»");
}

namespace {

OutputError FileFailed(const Argument& path, const QString& reason) {
    return OutputError(QStringLiteral("не удалось записать файл ") + QuotedName(path.text) +
                       QStringLiteral(": ") + reason);
}

}  // namespace

Outputs::Outputs(StandardOutput standardOutput) : standardOutput_(std::move(standardOutput)) {}

// Each target discards what was not committed as it goes.
Outputs::~Outputs() = default;

int Outputs::declare(const QString& option, const Argument& path) {
    Output output{option, path, {}, nullptr, {}};
    if (path.raw != "-") {
        try {
            output.target = open(path, output.identity);
        } catch (const OutputError& e) {
            throw FileFailed(path, e.message());
        }
    }
    if (output.target == nullptr) {
        expectText();
        output.identity = QByteArrayLiteral("stdout");
    }
    for (const Output& other : outputs_) {
        if (other.identity == output.identity) {
            throw UsageError((output.target == nullptr
                                  ? QStringLiteral("стандартный вывод")
                                  : QStringLiteral("один и тот же файл ") + QuotedName(path.text)) +
                             QStringLiteral(" указан для ") + other.option + QStringLiteral(" и ") +
                             option);
        }
    }
    outputs_.push_back(std::move(output));
    return int(outputs_.size()) - 1;
}

bool Outputs::isStandardOutput(int output) const {
    return outputs_.at(size_t(output)).target == nullptr;
}

void Outputs::set(int output, QByteArray data) {
    outputs_.at(size_t(output)).data = std::move(data);
}

void Outputs::commit() {
    // Files first, into their temporaries and down to the disk, so that a full disk shows before
    // anything is delivered; then the devices, pipes and descriptors take their bytes as they
    // come. A failure still leaves every file as it was.
    for (const bool files : {true, false}) {
        for (Output& output : outputs_) {
            if (output.target != nullptr && replaces(*output.target) == files) {
                try {
                    write(*output.target, output.data);
                } catch (const OutputError& e) {
                    throw FileFailed(output.path, e.message());
                }
            }
        }
    }
    QByteArray standard;
    for (const Output& output : outputs_) {
        if (output.target == nullptr) {
            standard += output.data;
        }
    }
    standard += printed_;
    if (!standard.isEmpty()) {
        expectText();
        try {
            writeStandardOutput(standard);
        } catch (const OutputError& e) {
            throw OutputError(QStringLiteral("не удалось записать стандартный вывод: ") +
                              e.message());
        }
    }
    replaceFiles();
}

void Outputs::print(const QString& text) {
    printed_ += text.toUtf8();
}

void Outputs::expectText() {
    if (standardOutput_.closed) {
        throw OutputError(QStringLiteral("не удалось записать стандартный вывод: он закрыт"));
    }
}

}  // namespace vetrel::lab
