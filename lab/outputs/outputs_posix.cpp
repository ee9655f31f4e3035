// SPDX-License-Identifier: GPL-3.0-or-later
// The outputs on Linux: names resolved as a shell's `>` resolves them, files replaced by
// swapping names (renameat2 RENAME_EXCHANGE) in folders held open, so that a failure at any
// step can be undone and a folder moved meanwhile is noticed.
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <stdio.h>  // renameat2
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "lab/outputs/outputs.h"
#include "lab/outputs/temporaries_posix.h"

namespace vetrel::lab {

using posix::Retried;

namespace {

[[noreturn]] void Fail(const QString& reason) {
    throw OutputError(reason);
}

[[noreturn]] void FailWith(int error) {
    Fail(SystemErrorText(error));
}

QString Shown(const QByteArray& path) {
    return QuotedName(QFile::decodeName(path));
}

bool Contains(const std::vector<int>& numbers, int number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// write(2) until every byte is out; false with errno set on failure. A descriptor that its
// owner made non-blocking is waited for.
bool WriteAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = Retried([&] { return ::write(fd, p, size_t(left)); });
        if (n < 0) {
            pollfd wait{fd, POLLOUT, 0};
            if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
                Retried([&] { return ::poll(&wait, 1, -1); }) >= 0) {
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
    return slash < 0    ? QByteArrayLiteral(".")
           : slash == 0 ? QByteArrayLiteral("/")
                        : path.left(slash);
}

QByteArray Name(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray Identity(const struct stat& st) {
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

// The descriptor that a name of the program's own descriptors stands for: /dev/stdin,
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N, /proc/PID/fd/N,
// as given or with its folder's real place (/dev/fd is /proc/PID/fd, however it is spelt).
std::optional<int> DescriptorNamed(const QByteArray& path) {
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::canonical(Folder(path).toStdString(), error);
    const QByteArray real =
        error ? path : QByteArray::fromStdString(folder.native()) + '/' + Name(path);
    const QByteArray process = "/proc/" + QByteArray::number(qint64(::getpid()));
    const QByteArray prefixes[] = {
        "/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/", process + "/fd/",
        process + "/task/" + QByteArray::number(qint64(::syscall(SYS_gettid))) + "/fd/"};
    const char* const standard[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
    for (const QByteArray& name : {path, real}) {
        for (int fd = 0; fd < 3; ++fd) {
            if (name == standard[fd]) {
                return fd;
            }
        }
        for (const QByteArray& prefix : prefixes) {
            const QByteArray number = name.mid(prefix.size());
            if (name.startsWith(prefix) && !number.isEmpty() && number.size() <= 9 &&
                std::all_of(number.begin(), number.end(),
                            [](char c) { return c >= '0' && c <= '9'; })) {
                return number.toInt();
            }
        }
    }
    return std::nullopt;
}

// What a name leads to: the name as given, then each link it leads through, until a file, a
// descriptor's name or nothing.
struct Named {
    QByteArray path;
    std::optional<int> descriptor;
    std::optional<struct stat> file;  // none: nothing lies there
    bool throughLink = false;
};

// In a sticky world-writable folder (/tmp) anyone may plant a link, so there a link is followed
// only if it is the user's own or the folder owner's, the rule of the kernel's
// fs.protected_symlinks, which never sees the links the program follows itself.
void CheckLinkMayBeFollowed(const QByteArray& link, const struct stat& st) {
    if (st.st_uid == ::geteuid()) {
        return;
    }
    struct stat folder {};
    if (::stat(Folder(link).constData(), &folder) != 0) {
        FailWith(errno);
    }
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH) &&
        folder.st_uid != st.st_uid) {
        Fail(QStringLiteral("это ссылка другого пользователя в общем каталоге ") +
             Shown(Folder(link)) +
             QStringLiteral(" (с битом sticky): по таким ссылкам программа не пишет"));
    }
}

Named Resolve(const QByteArray& given) {
    Named named;
    named.path = given;
    for (int hop = 0; hop <= 40; ++hop) {
        named.descriptor = DescriptorNamed(named.path);
        struct stat st {};
        if (named.descriptor) {
            return named;
        }
        if (::lstat(named.path.constData(), &st) != 0) {
            if (errno != ENOENT) {
                FailWith(errno);
            }
            return named;
        }
        if (!S_ISLNK(st.st_mode)) {
            named.file = st;
            return named;
        }
        CheckLinkMayBeFollowed(named.path, st);
        std::error_code error;
        const std::filesystem::path target =
            std::filesystem::read_symlink(named.path.toStdString(), error);
        if (error) {
            // Replaced or removed between the two looks: looked at again.
            if (error.value() != EINVAL && error.value() != ENOENT) {
                FailWith(error.value());
            }
            continue;
        }
        const QByteArray to = QByteArray::fromStdString(target.native());
        named.path = to.startsWith('/') ? to : Folder(named.path) + '/' + to;
        named.throughLink = true;
    }
    FailWith(ELOOP);
}

// Whether a file or folder is immutable or append-only (chattr +i, +a), which lets no name in
// or out; false where its flags cannot be read (the system then answers at the commit).
unsigned Flags(int folder, const char* name) {
    const int fd = Retried([&] {
        return ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    });
    int flags = 0;
    if (fd >= 0) {
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            flags = 0;
        }
        ::close(fd);
    }
    return unsigned(flags);
}

// How a file's new contents took its name at the commit.
enum class Swap {
    None,
    Exchanged,  // the old file now lies under the temporary's name
    Created,    // a new file: the temporary's name is gone
    Deferred,   // the file system swaps no names: renamed over it last
    Renamed,    // ... and so renamed, for good
};

bool CannotSwap(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// The new contents in `fd` take what the old file had, set after they are written, since the
// kernel clears the set-user-ID and set-group-ID bits of a file that an unprivileged process
// writes or gives away: the owner and the group, then the mode (a new file: the umask's). As
// with cp keeping a file's attributes, a user who may not give files away (not root, refused)
// keeps the file as their own, and a group they are no member of is not kept either; those
// bits then go with what was not kept. Any other failure fails the run: the file would not be
// as it was.
void KeepOwnerAndMode(int fd, const std::optional<struct stat>& old) {
    mode_t mode = 0;
    if (old) {
        mode = old->st_mode & 07777;
        for (const auto& [owner, bit] : {std::pair{old->st_uid, S_ISUID}, {uid_t(-1), S_ISGID}}) {
            if (Retried([&] { return ::fchown(fd, owner, old->st_gid); }) == 0) {
                break;
            }
            if ((errno != EPERM && errno != EINVAL) || ::geteuid() == 0) {
                Fail(QStringLiteral("не удалось сохранить владельца и группу: ") +
                     SystemErrorText(errno));
            }
            mode &= ~mode_t(bit);
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (Retried([&] { return ::fchmod(fd, mode); }) != 0) {
        Fail(QStringLiteral("не удалось сохранить права: ") + SystemErrorText(errno));
    }
}

}  // namespace

struct Outputs::Target {
    int fd = -1;          // a device or pipe opened here, or a descriptor the caller handed
    bool opened = false;  // fd is closed here
    // A file: its folder, held open from the naming on, with its path and what it was (to tell
    // at the commit that it has not moved); the file's name there; the old file, if any.
    int folder = -1;
    QByteArray folderPath;
    struct stat folderStat {};
    QByteArray name;
    std::optional<struct stat> old;
    posix::Temporary temporary;
    Swap swap = Swap::None;

    ~Target() {
        if (opened) {
            ::close(fd);
        }
        posix::Remove(temporary);
        if (folder >= 0) {
            ::close(folder);
        }
    }
    void holdFolder(const Named& named);
    int rename(const QByteArray& from, const QByteArray& to, unsigned flags) const {
        return Retried(
            [&] { return ::renameat2(folder, from.constData(), folder, to.constData(), flags); });
    }
    int swapIn();
    QString putBack(const QString& shown);
    QStringList finish(const QString& shown);
    QString shownTemporary() const { return Shown(folderPath + '/' + temporary.name); }
};

// The folder is held from the naming on: the temporary lies in it, beside the file, so that the
// names can be swapped atomically, and its name is removed there even if the folder moves.
void Outputs::Target::holdFolder(const Named& named) {
    name = Name(named.path);
    folderPath = Folder(named.path);
    if (name.isEmpty() || name == "." || name == "..") {
        Fail(QStringLiteral("это каталог"));
    }
    const char* path = folderPath.constData();
    folder = Retried([&] { return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (folder < 0 && errno == EACCES) {  // a folder one may enter but not list
        folder = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (folder < 0 || ::fstat(folder, &folderStat) != 0) {
        if (errno == ENOENT) {
            Fail(named.throughLink ? QStringLiteral("ссылка ведёт в каталог ") + Shown(path) +
                                         QStringLiteral(", которого нет")
                                   : QStringLiteral("нет каталога ") + Shown(path));
        }
        Fail(errno == ENOTDIR ? Shown(path) + QStringLiteral(" — не каталог")
                              : SystemErrorText(errno));
    }
    if (Flags(folder, ".") & FS_APPEND_FL) {
        Fail(QStringLiteral("в каталог ") + Shown(path) +
             QStringLiteral(
                 " можно только добавлять файлы (chattr +a), заменить в нём файл нельзя"));
    }
    if (old && (Flags(folder, name.constData()) & (FS_APPEND_FL | FS_IMMUTABLE_FL))) {
        FailWith(EPERM);
    }
    if (const int error = posix::CreateTemporary(folder, name, temporary)) {
        Fail(error == EACCES ? QStringLiteral("нет прав на запись в каталог")
                             : SystemErrorText(error));
    }
}

// Gives the file its new contents by swapping names, or leaves it to be renamed over last where
// the file system swaps none; 0 or the errno of the failure.
int Outputs::Target::swapIn() {
    if (!old && rename(temporary.name, name, RENAME_NOREPLACE) == 0) {
        swap = Swap::Created;
        return 0;
    }
    // An old file, or one made meanwhile by another run, is swapped with its replacement.
    if ((old || errno == EEXIST) && rename(temporary.name, name, RENAME_EXCHANGE) == 0) {
        swap = Swap::Exchanged;
    } else if (CannotSwap(errno)) {
        swap = Swap::Deferred;
    } else {
        return errno;
    }
    return 0;
}

// Puts the old name back; what could not be put back, for the message. An old file's contents
// that could not take their name again are kept under a name of their own, which no later run
// removes.
QString Outputs::Target::putBack(const QString& shown) {
    const Swap was = std::exchange(swap, Swap::None);
    if (was == Swap::Exchanged && rename(temporary.name, name, RENAME_EXCHANGE) != 0) {
        QString note = QStringLiteral("прежний файл ") + shown +
                       QStringLiteral(" не удалось вернуть (") + SystemErrorText(errno) +
                       QStringLiteral("), его содержимое — в ");
        posix::Forget(temporary);
        QByteArray kept = temporary.name;
        kept.replace(kept.size() - 4, 4, ".old");
        const bool renamed = rename(temporary.name, kept, RENAME_NOREPLACE) == 0;
        if (renamed) {
            temporary.name = kept;
        }
        note += shownTemporary();
        if (!renamed) {
            note += QStringLiteral(
                " (перенесите его: следующий запуск, который пишет этот файл, "
                "удалит его)");
        }
        temporary.name.clear();  // kept
        return note;
    }
    if (was == Swap::Created && rename(name, temporary.name, RENAME_NOREPLACE) != 0) {
        temporary.name.clear();  // the file's own name now
        return QStringLiteral("новый файл ") + shown + QStringLiteral(" не удалось убрать (") +
               SystemErrorText(errno) + ')';
    }
    return was == Swap::Renamed ? QStringLiteral("файл ") + shown + QStringLiteral(" уже заменён")
                                : QString();
}

// The old contents go and the folder keeps the new name through a power loss; neither can be
// undone, and what failed is said.
QStringList Outputs::Target::finish(const QString& shown) {
    QStringList failed;
    if (swap != Swap::Exchanged) {
        temporary.name.clear();  // the file's own name now
    }
    const QString kept = shownTemporary();
    if (const int error = posix::Remove(temporary)) {
        failed << QStringLiteral("прежнее содержимое ") + shown +
                      QStringLiteral(" не удалось удалить из ") + kept + QStringLiteral(" (") +
                      SystemErrorText(error) + ')';
    }
    if (Retried([&] { return ::fsync(folder); }) != 0 && errno != EBADF && errno != EINVAL) {
        failed << QStringLiteral("каталог ") + Shown(folderPath) +
                      QStringLiteral(" не удалось записать на диск (") + SystemErrorText(errno) +
                      ')';
    }
    swap = Swap::None;
    return failed;
}

StandardOutput NoteStartingDescriptors() {
    StandardOutput started;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && fd != ::dirfd(dir)) {
                started.handed.push_back(int(fd));
            }
        }
        ::closedir(dir);
    } else {
        for (int fd = 0; fd < 1024; ++fd) {  // no /proc: the first numbers are looked at
            if (::fcntl(fd, F_GETFD) != -1) {
                started.handed.push_back(fd);
            }
        }
    }
    started.closed = !Contains(started.handed, 1);
    return started;
}

std::shared_ptr<Outputs::Target> Outputs::open(const Argument& path, QByteArray& identity) const {
    const Named named = Resolve(path.raw);
    struct stat st {};
    if ((named.descriptor && *named.descriptor == standardOutput_.fd) ||
        (named.file && !standardOutput_.closed && ::fstat(standardOutput_.fd, &st) == 0 &&
         Identity(*named.file) == Identity(st))) {
        return nullptr;
    }
    auto target = std::make_shared<Target>();
    if (named.descriptor) {
        // Only one the caller handed: a number may as well be one of the program's own files.
        target->fd = *named.descriptor;
        const int flags =
            Contains(standardOutput_.handed, target->fd) ? ::fcntl(target->fd, F_GETFL) : -1;
        if (flags < 0 || ::fstat(target->fd, &st) != 0) {
            FailWith(EBADF);
        }
        if ((flags & O_ACCMODE) == O_RDONLY) {
            Fail(QStringLiteral("дескриптор ") + QString::number(target->fd) +
                 QStringLiteral(" открыт только для чтения"));
        }
        identity = Identity(st);
        return target;
    }
    const mode_t type = named.file ? named.file->st_mode & S_IFMT : S_IFREG;
    if (type == S_IFDIR) {
        Fail(QStringLiteral("это каталог"));
    }
    if (type == S_IFBLK) {
        Fail(QStringLiteral("это блочное устройство, в него программа не пишет"));
    }
    if (type == S_IFCHR || type == S_IFIFO) {
        // Opened now, as a shell opens it before the command runs: a FIFO waits here for its
        // reader, before anything is computed.
        target->fd = Retried(
            [&] { return ::open(named.path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC); });
        if (target->fd < 0) {
            FailWith(errno);
        }
        target->opened = true;
        identity = Identity(*named.file);
        return target;
    }
    if (type != S_IFREG) {
        Fail(QStringLiteral("это не обычный файл и не устройство"));
    }
    if (named.file) {
        if ((named.file->st_mode & 0222) == 0) {
            Fail(QStringLiteral("файл только для чтения"));
        }
        // The system's own answer for this user: another user's file, an immutable one, a
        // read-only file system.
        if (::faccessat(AT_FDCWD, named.path.constData(), W_OK, AT_EACCESS) != 0) {
            FailWith(errno);
        }
        target->old = named.file;
    }
    target->holdFolder(named);
    identity =
        named.file ? Identity(*named.file) : Identity(target->folderStat) + '/' + target->name;
    return target;
}

bool Outputs::replaces(const Target& target) {
    return target.folder >= 0;
}

void Outputs::write(Target& target, const QByteArray& data) {
    if (!replaces(target)) {
        const bool written = WriteAll(target.fd, data);
        const int error = errno;
        if (std::exchange(target.opened, false) && ::close(target.fd) != 0 && written) {
            FailWith(errno);
        }
        if (!written) {
            FailWith(error);
        }
        return;
    }
    // Down to the disk: a full disk shows here.
    const int fd = target.temporary.fd;
    if (!WriteAll(fd, data)) {
        FailWith(errno);
    }
    KeepOwnerAndMode(fd, target.old);
    if (Retried([&] { return ::fsync(fd); }) != 0) {
        FailWith(errno);
    }
}

void Outputs::writeStandardOutput(const QByteArray& data) const {
    if (!WriteAll(standardOutput_.fd, data)) {
        FailWith(errno);
    }
}

void Outputs::replaceFiles() {
    std::vector<std::pair<QString, Target*>> files;  // each with its name, as shown
    for (const Output& output : outputs_) {
        if (output.target != nullptr && replaces(*output.target)) {
            files.emplace_back(QuotedName(output.path.text), output.target.get());
        }
    }
    auto failed = [&](const QString& file, const QString& reason) {
        QString message =
            QStringLiteral("не удалось записать файл ") + file + QStringLiteral(": ") + reason;
        for (auto it = files.rbegin(); it != files.rend(); ++it) {  // the last put back first
            if (const QString note = it->second->putBack(it->first); !note.isEmpty()) {
                message += QStringLiteral("; ") + note;
            }
        }
        return OutputError(message);
    };
    // Every file takes its new contents, or none does: a swap that fails (an immutable or
    // bind-mounted file, say) puts back those made before it. Signals wait meanwhile.
    const posix::SignalsHeld held;
    for (const auto& [file, t] : files) {
        // A folder moved or replaced while the run computed would take the file out of sight.
        struct stat now {};
        if (::stat(t->folderPath.constData(), &now) != 0 ||
            Identity(now) != Identity(t->folderStat)) {
            throw failed(file,
                         QStringLiteral("каталог ") + Shown(t->folderPath) +
                             QStringLiteral(" перемещён или заменён, пока программа работала"));
        }
    }
    for (const auto& [file, t] : files) {
        if (const int error = t->swapIn()) {
            throw failed(file, SystemErrorText(error));
        }
    }
    // A file system that swaps no names (rare: some network and FAT file systems) has its files
    // renamed over last, when nothing else can fail.
    for (const auto& [file, t] : files) {
        if (t->swap == Swap::Deferred) {
            if (t->rename(t->temporary.name, t->name, 0) != 0) {
                const int error = errno;
                t->swap = Swap::None;
                throw failed(file, SystemErrorText(error));
            }
            t->swap = t->old ? Swap::Renamed : Swap::Created;
        }
    }
    QStringList left;
    for (const auto& [file, t] : files) {
        left += t->finish(file);
    }
    if (!left.isEmpty()) {
        throw OutputError(QStringLiteral("файлы записаны, но ") + left.join(QStringLiteral("; ")));
    }
}

}  // namespace vetrel::lab
