// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/outputs/outputs.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#include <QSaveFile>
#include <cstdio>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vetrel::lab {

namespace {

QString Quoted(const QString& text) {
    return QStringLiteral("«") + text + QStringLiteral("»");
}

QString Shown(const Argument& path) {
    return QDir::toNativeSeparators(path.text);
}

}  // namespace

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
#ifdef EDQUOT
        {EDQUOT, "Превышена дисковая квота"},
#endif
#ifdef ELOOP
        {ELOOP, "Слишком много уровней символьных ссылок"},
#endif
#ifdef ETXTBSY
        {ETXTBSY, "Текстовый файл занят"},
#endif
    };
    for (const Wording& w : kWordings) {
        if (w.error == error) {
            return QString::fromUtf8(w.text);
        }
    }
    return QStringLiteral("системная ошибка ") + QString::number(error) + QStringLiteral(" (") +
           QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(")");
}

#ifndef Q_OS_WIN

namespace {

enum class Kind { StandardOutput, Direct, File };

// write(2) until every byte is out; false with errno set on failure.
bool WriteAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The folder part and the name part of a path, as bytes.
QByteArray Folder(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return QByteArrayLiteral(".");
    }
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray RealPath(const QByteArray& path) {
    char* real = ::realpath(path.constData(), nullptr);
    if (real == nullptr) {
        return QByteArray();
    }
    QByteArray result(real);
    std::free(real);
    return result;
}

bool UnderSystemFolders(const QByteArray& path) {
    return path.startsWith("/dev/") || path.startsWith("/proc/");
}

}  // namespace

struct Outputs::Target {
    QString option;
    Argument path;
    Kind kind = Kind::File;
    QByteArray finalPath;  // the file that is replaced (a link's target), or the one written
    QByteArray tempPath;   // File: the temporary beside it; empty once renamed
    int tempFd = -1;
    QByteArray identity;  // what two names of the same file share
    QByteArray data;
};

void Outputs::discard() {
    for (Target& t : targets_) {
        if (t.tempFd >= 0) {
            ::close(t.tempFd);
            t.tempFd = -1;
        }
        if (!t.tempPath.isEmpty()) {
            ::unlink(t.tempPath.constData());
            t.tempPath.clear();
        }
    }
}

int Outputs::declare(const QString& option, const Argument& path) {
    Target t;
    t.option = option;
    t.path = path;
    const QString fileFailed =
        QStringLiteral("не удалось записать файл ") + Quoted(Shown(path)) + QStringLiteral(": ");
    auto fail = [&](const QString& reason) { throw OutputError(fileFailed + reason); };

    struct stat own {};
    const bool ownKnown = !standardOutput_.closed && ::fstat(standardOutput_.fd, &own) == 0;
    struct stat st {};
    const bool exists = path.raw != "-" && ::stat(path.raw.constData(), &st) == 0;
    if (path.raw == "-" ||
        (exists && ownKnown && st.st_dev == own.st_dev && st.st_ino == own.st_ino)) {
        t.kind = Kind::StandardOutput;
        t.identity = QByteArrayLiteral("stdout");
    } else if (exists) {
        t.identity =
            QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
        if (S_ISDIR(st.st_mode)) {
            fail(QStringLiteral("это каталог"));
        }
        if (S_ISBLK(st.st_mode)) {
            fail(QStringLiteral("это блочное устройство, в него программа не пишет"));
        }
        const QByteArray real = RealPath(path.raw);
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || UnderSystemFolders(real)) {
            t.kind = Kind::Direct;
            t.finalPath = path.raw;
            if (::access(path.raw.constData(), W_OK) != 0) {
                fail(SystemErrorText(errno));
            }
        } else if (!S_ISREG(st.st_mode)) {
            fail(QStringLiteral("это не обычный файл и не устройство"));
        } else {
            if ((st.st_mode & 0222) == 0) {
                fail(QStringLiteral("файл только для чтения"));
            }
            t.finalPath = real.isEmpty() ? path.raw : real;
        }
    } else {
        if (errno != ENOENT) {
            fail(SystemErrorText(errno));
        }
        const QByteArray folder = Folder(path.raw);
        struct stat fs {};
        if (::stat(folder.constData(), &fs) != 0) {
            fail(errno == ENOENT ? QStringLiteral("нет каталога ") +
                                       Quoted(QDir::toNativeSeparators(QFile::decodeName(folder)))
                                 : SystemErrorText(errno));
        }
        if (!S_ISDIR(fs.st_mode)) {
            fail(Quoted(QDir::toNativeSeparators(QFile::decodeName(folder))) +
                 QStringLiteral(" — не каталог"));
        }
        const QByteArray realFolder = RealPath(folder);
        const QByteArray name = path.raw.mid(path.raw.lastIndexOf('/') + 1);
        t.finalPath = (realFolder.isEmpty() ? folder : realFolder) + '/' + name;
        t.identity = "new:" + t.finalPath;
    }
    for (const Target& other : targets_) {
        if (other.identity == t.identity) {
            throw UsageError((t.kind == Kind::StandardOutput
                                  ? QStringLiteral("стандартный вывод")
                                  : QStringLiteral("один и тот же файл ") + Quoted(Shown(path))) +
                             QStringLiteral(" указан для ") + other.option + QStringLiteral(" и ") +
                             option);
        }
    }
    if (t.kind == Kind::File) {
        // The temporary lies beside the file so that the rename is atomic, and is hidden.
        const qsizetype slash = t.finalPath.lastIndexOf('/');
        QByteArray pattern = t.finalPath.left(slash + 1) + '.' + t.finalPath.mid(slash + 1) +
                             QByteArrayLiteral(".XXXXXX");
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            fail(errno == EACCES ? QStringLiteral("нет прав на запись в каталог")
                                 : SystemErrorText(errno));
        }
        t.tempFd = fd;
        t.tempPath = pattern;
        if (exists) {
            // The replacement keeps what the old file had; a failure to keep the owner (as a
            // user who may not give files away) leaves the user's own.
            ::fchmod(fd, st.st_mode & 07777);
            if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
                ::fchmod(fd, st.st_mode & 0777);
            }
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, 0666 & ~mask);
        }
    }
    targets_.push_back(std::move(t));
    return int(targets_.size()) - 1;
}

bool Outputs::isStandardOutput(int output) const {
    return targets_.at(size_t(output)).kind == Kind::StandardOutput;
}

void Outputs::commit() {
    auto fileFailed = [](const Target& t, int error) {
        return OutputError(QStringLiteral("не удалось записать файл ") + Quoted(Shown(t.path)) +
                           QStringLiteral(": ") + SystemErrorText(error));
    };
    // Files first, into their temporaries, down to the disk: a full disk shows here.
    for (Target& t : targets_) {
        if (t.kind != Kind::File) {
            continue;
        }
        const bool ok = WriteAll(t.tempFd, t.data) && ::fsync(t.tempFd) == 0;
        const int error = errno;
        const bool closed = ::close(t.tempFd) == 0;
        t.tempFd = -1;
        if (!ok || !closed) {
            throw fileFailed(t, ok ? errno : error);
        }
    }
    // Devices and pipes take their bytes as they come; a failure still leaves the files as
    // they were.
    for (Target& t : targets_) {
        if (t.kind != Kind::Direct) {
            continue;
        }
        const int fd = ::open(t.finalPath.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0) {
            throw fileFailed(t, errno);
        }
        const bool ok = WriteAll(fd, t.data);
        const int error = errno;
        const bool closed = ::close(fd) == 0;
        if (!ok || !closed) {
            throw fileFailed(t, ok ? errno : error);
        }
    }
    QByteArray standard;
    for (const Target& t : targets_) {
        if (t.kind == Kind::StandardOutput) {
            standard += t.data;
        }
    }
    standard += printed_;
    if (!standard.isEmpty()) {
        if (standardOutput_.closed) {
            throw OutputError(QStringLiteral("не удалось записать стандартный вывод: он закрыт"));
        }
        if (!WriteAll(standardOutput_.fd, standard)) {
            throw OutputError(QStringLiteral("не удалось записать стандартный вывод: ") +
                              SystemErrorText(errno));
        }
    }
    for (Target& t : targets_) {
        if (t.kind != Kind::File) {
            continue;
        }
        if (::rename(t.tempPath.constData(), t.finalPath.constData()) != 0) {
            throw fileFailed(t, errno);
        }
        t.tempPath.clear();
    }
}

#else  // Q_OS_WIN

// Windows: Qt's own save file, whose error texts come in the system's language already.
struct Outputs::Target {
    QString option;
    Argument path;
    bool standard = false;
    QSaveFile* file = nullptr;
    QByteArray data;
};

void Outputs::discard() {
    for (Target& t : targets_) {
        if (t.file != nullptr) {
            t.file->cancelWriting();
            delete t.file;
            t.file = nullptr;
        }
    }
}

int Outputs::declare(const QString& option, const Argument& path) {
    Target t;
    t.option = option;
    t.path = path;
    const QFileInfo info(path.text);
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
    if (path.text == QLatin1String("-")) {
        t.standard = true;
    } else {
        const QString fileFailed = QStringLiteral("не удалось записать файл ") +
                                   Quoted(Shown(path)) + QStringLiteral(": ");
        if (info.isDir()) {
            throw OutputError(fileFailed + QStringLiteral("это каталог"));
        }
        if (!QFileInfo(info.absolutePath()).isDir()) {
            throw OutputError(fileFailed + QStringLiteral("нет каталога ") +
                              Quoted(QDir::toNativeSeparators(info.absolutePath())));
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
    for (Target& t : targets_) {
        if (t.file != nullptr && (t.file->write(t.data) != t.data.size() || !t.file->flush())) {
            throw OutputError(QStringLiteral("не удалось записать файл ") + Quoted(Shown(t.path)) +
                              QStringLiteral(": ") + t.file->errorString());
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
                throw OutputError(QStringLiteral("не удалось записать файл ") +
                                  Quoted(Shown(t.path)) + QStringLiteral(": ") +
                                  t.file->errorString());
            }
            delete t.file;
            t.file = nullptr;
        }
    }
}

#endif

// What follows is the same on every system.

Outputs::Outputs(StandardOutput standardOutput) : standardOutput_(standardOutput) {}

Outputs::~Outputs() {
    discard();
}

void Outputs::set(int output, QByteArray data) {
    targets_.at(size_t(output)).data = std::move(data);
}

void Outputs::print(const QString& text) {
    printed_ += text.toUtf8();
}

}  // namespace vetrel::lab
