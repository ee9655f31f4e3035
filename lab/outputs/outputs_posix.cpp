// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs on Linux: names resolved as a shell's `>` resolves them, files replaced by
// swapping names (renameat2 RENAME_EXCHANGE), so that a failure at any step can be undone.
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include "lab/outputs/outputs.h"
#include "lab/outputs/temporaries_posix.h"

namespace vetrel::lab {

namespace {

enum class Kind { StandardOutput, Descriptor, Direct, File };

// How a file's new contents took its name at the commit.
enum class Swap {
    None,
    Exchanged,  // the old file now lies under the temporary's name
    Created,    // a new file: the temporary's name is gone
    Deferred,   // the file system swaps no names: renamed over it last
    Renamed,    // ... and so renamed, for good
};

QString Quoted(const QString& text) {
    return QStringLiteral("«") + text + QStringLiteral("»");
}

QString Shown(const Argument& path) {
    return QDir::toNativeSeparators(Echoed(path.text));
}

QString ShownBytes(const QByteArray& path) {
    return Quoted(Echoed(QFile::decodeName(path)));
}

// write(2) until every byte is out; false with errno set on failure. A descriptor that its
// owner made non-blocking is waited for.
bool WriteAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd wait{fd, POLLOUT, 0};
                if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) {
                    continue;
                }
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

QByteArray Name(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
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

QByteArray ReadLink(const QByteArray& path) {
    QByteArray target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n < 0) {
            return QByteArray();
        }
        if (n < target.size()) {
            target.truncate(n);
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// The descriptor that a name of the program's own descriptors stands for, as given: /dev/stdin,
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N, /proc/PID/fd/N.
std::optional<int> DescriptorNamed(const QByteArray& path) {
    if (path == "/dev/stdin") {
        return 0;
    }
    if (path == "/dev/stdout") {
        return 1;
    }
    if (path == "/dev/stderr") {
        return 2;
    }
    const QByteArray prefixes[] = {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/",
                                   "/proc/" + QByteArray::number(qint64(::getpid())) + "/fd/"};
    for (const QByteArray& prefix : prefixes) {
        if (!path.startsWith(prefix)) {
            continue;
        }
        const QByteArray number = path.mid(prefix.size());
        if (number.isEmpty() || number.size() > 9) {
            return std::nullopt;
        }
        for (const char c : number) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
        }
        return number.toInt();
    }
    return std::nullopt;
}

QByteArray Identity(const struct stat& st) {
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

bool CannotSwap(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace

struct Outputs::Target {
    QString option;
    Argument path;
    Kind kind = Kind::File;
    int fd = -1;           // Descriptor: the program's (not closed here); Direct: opened here
    QByteArray finalPath;  // File: the file that is replaced (a link's target) or made
    bool existed = false;  // File: an old file is replaced
    posix::Temporary temporary;
    Swap swap = Swap::None;
    QByteArray identity;  // what two names of the same file share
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
        if (t.kind == Kind::Direct && t.fd >= 0) {
            ::close(t.fd);
            t.fd = -1;
        }
        posix::Remove(t.temporary);
    }
}

int Outputs::declare(const QString& option, const Argument& path) {
    Target t;
    t.option = option;
    t.path = path;
    const QString fileFailed =
        QStringLiteral("не удалось записать файл ") + Quoted(Shown(path)) + QStringLiteral(": ");
    auto fail = [&](const QString& reason) { throw OutputError(fileFailed + reason); };

    // The name as given, then each link it leads through, until a file, a descriptor's name or
    // nothing: the links stay, what they lead to is written.
    QByteArray current = path.raw;
    bool throughLink = false;
    std::optional<int> descriptor;
    struct stat st {};
    bool exists = false;
    if (path.raw != "-") {
        for (int hop = 0;; ++hop) {
            if (hop > 40) {
                fail(SystemErrorText(ELOOP));
            }
            descriptor = DescriptorNamed(current);
            if (descriptor) {
                break;
            }
            if (::lstat(current.constData(), &st) != 0) {
                if (errno != ENOENT) {
                    fail(SystemErrorText(errno));
                }
                break;
            }
            if (!S_ISLNK(st.st_mode)) {
                exists = true;
                break;
            }
            const QByteArray target = ReadLink(current);
            if (target.isEmpty()) {
                fail(SystemErrorText(errno));
            }
            current = target.startsWith('/') ? target : Folder(current) + '/' + target;
            throughLink = true;
        }
    }

    struct stat own {};
    const bool ownKnown = !standardOutput_.closed && ::fstat(standardOutput_.fd, &own) == 0;
    if (path.raw == "-" || (descriptor && *descriptor == standardOutput_.fd) ||
        (exists && ownKnown && Identity(st) == Identity(own))) {
        if (standardOutput_.closed) {
            throw OutputError(QStringLiteral("не удалось записать стандартный вывод: он закрыт"));
        }
        t.kind = Kind::StandardOutput;
        t.identity = QByteArrayLiteral("stdout");
    } else if (descriptor) {
        const QString number = QString::number(*descriptor);
        const int flags = ::fcntl(*descriptor, F_GETFL);
        struct stat ds {};
        if (flags < 0 || ::fstat(*descriptor, &ds) != 0) {
            fail(QStringLiteral("дескриптор ") + number + QStringLiteral(" не открыт"));
        }
        if ((flags & O_ACCMODE) == O_RDONLY) {
            fail(QStringLiteral("дескриптор ") + number +
                 QStringLiteral(" открыт только для чтения"));
        }
        t.kind = Kind::Descriptor;
        t.fd = *descriptor;
        t.identity = Identity(ds);
    } else if (exists) {
        t.identity = Identity(st);
        if (S_ISDIR(st.st_mode)) {
            fail(QStringLiteral("это каталог"));
        }
        if (S_ISBLK(st.st_mode)) {
            fail(QStringLiteral("это блочное устройство, в него программа не пишет"));
        }
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
            // Opened now, as a shell opens it before the command runs: a FIFO waits here for its
            // reader, before anything is computed.
            t.kind = Kind::Direct;
            int fd;
            do {
                fd = ::open(current.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            } while (fd < 0 && errno == EINTR);
            if (fd < 0) {
                fail(SystemErrorText(errno));
            }
            t.fd = fd;
        } else if (!S_ISREG(st.st_mode)) {
            fail(QStringLiteral("это не обычный файл и не устройство"));
        } else {
            if ((st.st_mode & 0222) == 0) {
                fail(QStringLiteral("файл только для чтения"));
            }
            // The system's own answer for this user: another user's file, an immutable one, a
            // read-only file system.
            if (::faccessat(AT_FDCWD, current.constData(), W_OK, AT_EACCESS) != 0) {
                fail(SystemErrorText(errno));
            }
            const QByteArray realFolder = RealPath(Folder(current));
            t.finalPath =
                (realFolder.isEmpty() ? Folder(current) : realFolder) + '/' + Name(current);
            t.existed = true;
        }
    } else {
        const QByteArray name = Name(current);
        if (name.isEmpty() || name == "." || name == "..") {
            fail(QStringLiteral("это каталог"));
        }
        const QByteArray folder = Folder(current);
        struct stat fs {};
        if (::stat(folder.constData(), &fs) != 0) {
            if (errno != ENOENT) {
                fail(SystemErrorText(errno));
            }
            fail(throughLink
                     ? QStringLiteral("ссылка ведёт в каталог ") + ShownBytes(folder) +
                           QStringLiteral(", которого нет")
                     : QStringLiteral("нет каталога ") +
                           Quoted(QDir::toNativeSeparators(Echoed(QFile::decodeName(folder)))));
        }
        if (!S_ISDIR(fs.st_mode)) {
            fail(ShownBytes(folder) + QStringLiteral(" — не каталог"));
        }
        const QByteArray realFolder = RealPath(folder);
        t.finalPath = (realFolder.isEmpty() ? folder : realFolder) + '/' + name;
        t.identity = "new:" + t.finalPath;
    }
    for (const Target& other : targets_) {
        if (other.identity == t.identity) {
            if (t.kind == Kind::Direct) {
                ::close(t.fd);
            }
            throw UsageError((t.kind == Kind::StandardOutput
                                  ? QStringLiteral("стандартный вывод")
                                  : QStringLiteral("один и тот же файл ") + Quoted(Shown(path))) +
                             QStringLiteral(" указан для ") + other.option + QStringLiteral(" и ") +
                             option);
        }
    }
    if (t.kind == Kind::File) {
        // The temporary lies beside the file, so that the names can be swapped atomically.
        const int error =
            posix::CreateTemporary(Folder(t.finalPath), Name(t.finalPath), t.temporary);
        if (error != 0) {
            fail(error == EACCES ? QStringLiteral("нет прав на запись в каталог")
                                 : SystemErrorText(error));
        }
        const int fd = t.temporary.fd;
        if (t.existed) {
            // The replacement keeps what the old file had: the owner and the group first, since
            // giving a file away clears its set-user-ID and set-group-ID bits. A user who may not
            // give files away keeps the file as their own, and a group they are no member of is
            // not kept either; those bits then go with what was not kept.
            const bool ownerKept = ::fchown(fd, st.st_uid, st.st_gid) == 0;
            const bool groupKept = ownerKept || ::fchown(fd, uid_t(-1), st.st_gid) == 0;
            mode_t mode = st.st_mode & 07777;
            if (!ownerKept) {
                mode &= ~mode_t(S_ISUID);
            }
            if (!groupKept) {
                mode &= ~mode_t(S_ISGID);
            }
            ::fchmod(fd, mode);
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

namespace {

// Gives the file its new contents by swapping names; 0 or the errno of the failure.
int Replace(QByteArray& temporary, const QByteArray& file, bool existed, Swap& swap) {
    const char* from = temporary.constData();
    const char* to = file.constData();
    if (!existed) {
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
            swap = Swap::Created;
            return 0;
        }
        if (errno != EEXIST) {
            if (CannotSwap(errno)) {
                swap = Swap::Deferred;
                return 0;
            }
            return errno;
        }
        // Made meanwhile by another run: swapped with it like an old file.
    }
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
        swap = Swap::Exchanged;
        return 0;
    }
    if (CannotSwap(errno)) {
        swap = Swap::Deferred;
        return 0;
    }
    return errno;
}

// Puts the old name back.
void Undo(const QByteArray& temporary, const QByteArray& file, Swap& swap) {
    if (swap == Swap::Exchanged) {
        ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, file.constData(), RENAME_EXCHANGE);
    } else if (swap == Swap::Created) {
        ::renameat2(AT_FDCWD, file.constData(), AT_FDCWD, temporary.constData(), RENAME_NOREPLACE);
    }
    swap = Swap::None;
}

}  // namespace

void Outputs::commit() {
    auto fileFailed = [](const Target& t, int error) {
        return OutputError(QStringLiteral("не удалось записать файл ") + Quoted(Shown(t.path)) +
                           QStringLiteral(": ") + SystemErrorText(error));
    };
    // Files first, into their temporaries, down to the disk: a full disk shows here.
    for (Target& t : targets_) {
        if (t.kind == Kind::File &&
            (!WriteAll(t.temporary.fd, t.data) || ::fsync(t.temporary.fd) != 0)) {
            throw fileFailed(t, errno);
        }
    }
    // Descriptors, devices and pipes take their bytes as they come; a failure still leaves the
    // files as they were.
    for (Target& t : targets_) {
        if (t.kind != Kind::Direct && t.kind != Kind::Descriptor) {
            continue;
        }
        const bool ok = WriteAll(t.fd, t.data);
        const int error = errno;
        if (t.kind == Kind::Direct) {
            const bool closed = ::close(t.fd) == 0;
            t.fd = -1;
            if (ok && !closed) {
                throw fileFailed(t, errno);
            }
        }
        if (!ok) {
            throw fileFailed(t, error);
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

    // Then every file takes its new contents, or none does: a swap that fails (an immutable or
    // bind-mounted file, say) puts back those made before it. Ctrl+C waits meanwhile.
    const posix::SignalsHeld held;
    auto undoAll = [this] {
        for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
            if (it->kind == Kind::File) {
                Undo(it->temporary.path, it->finalPath, it->swap);
            }
        }
    };
    for (Target& t : targets_) {
        if (t.kind != Kind::File) {
            continue;
        }
        const int error = Replace(t.temporary.path, t.finalPath, t.existed, t.swap);
        if (error != 0) {
            undoAll();
            throw fileFailed(t, error);
        }
    }
    // A file system that swaps no names (rare: some network and FAT file systems) has its files
    // renamed over last, when nothing else can fail.
    for (Target& t : targets_) {
        if (t.kind == Kind::File && t.swap == Swap::Deferred) {
            if (::rename(t.temporary.path.constData(), t.finalPath.constData()) != 0) {
                const int error = errno;
                t.swap = Swap::None;
                undoAll();
                throw fileFailed(t, error);
            }
            t.swap = t.existed ? Swap::Renamed : Swap::Created;
        }
    }
    for (Target& t : targets_) {
        if (t.kind != Kind::File) {
            continue;
        }
        if (t.swap == Swap::Created || t.swap == Swap::Renamed) {
            t.temporary.path.clear();  // the name is the file's now
        }
        posix::Remove(t.temporary);  // an exchanged one holds the old file
        t.swap = Swap::None;
    }
}

}  // namespace vetrel::lab
