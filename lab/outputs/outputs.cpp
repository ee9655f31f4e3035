// SPDX-License-Identifier: GPL-3.0-or-later
// What the outputs do the same way on every system; outputs_posix.cpp and outputs_windows.cpp
// name, write and replace the files.
#include "lab/outputs/outputs.h"

#include <cerrno>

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

void Outputs::print(const QString& text) {
    printed_ += text.toUtf8();
}

void Outputs::expectText() {
    if (standardOutput_.closed) {
        throw OutputError(QStringLiteral("не удалось записать стандартный вывод: он закрыт"));
    }
}

}  // namespace vetrel::lab
