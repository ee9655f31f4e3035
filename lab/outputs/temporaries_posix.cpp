// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/outputs/temporaries_posix.h"

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vetrel::lab::posix {

namespace {

const char kMark[] = ".vetrel-lab.";
const char kSuffix[] = ".tmp";
constexpr int kRandomLength = 6;

// The signals that end a run and after which its temporaries are removed.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// The names removed on a signal. A name is copied once, before its entry goes live, and never
// written again, so the handler reads nothing that changes under it; the copies stay reachable
// here for the process's life (a run has a handful).
constexpr int kSlots = 64;
std::atomic<char*> gNames[kSlots];
std::atomic<bool> gLive[kSlots];
std::atomic<int> gUsed{0};

// The thread that writes the outputs: a signal another thread receives is passed on to it, so
// that holding signals back in that thread holds them back for the process.
std::atomic<long> gOwner{0};
struct sigaction gPrevious[NSIG];

long ThreadId() {
    return long(::syscall(SYS_gettid));
}

// Only async-signal-safe calls: unlink, sigaction, raise, the raw system calls.
void OnEndingSignal(int signal) {
    const int savedErrno = errno;
    const long owner = gOwner.load();
    if (owner != 0 && ThreadId() != owner) {
        ::syscall(SYS_tgkill, ::getpid(), owner, signal);
        errno = savedErrno;
        return;
    }
    const int used = gUsed.load() < kSlots ? gUsed.load() : kSlots;
    for (int i = 0; i < used; ++i) {
        char* name = gNames[i].load();
        if (gLive[i].load() && name != nullptr) {
            ::unlink(name);
        }
    }
    // The signal's own effect, as if the program had not caught it (it is blocked while this
    // handler runs, so it takes effect as the handler returns).
    ::sigaction(signal, &gPrevious[signal], nullptr);
    ::raise(signal);
    errno = savedErrno;
}

void WatchSignals() {
    static bool watching = false;
    if (watching) {
        return;
    }
    watching = true;
    gOwner.store(ThreadId());
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        // A signal ignored by whoever started the program (nohup, a background job) stays so.
        if (current.sa_handler != SIG_DFL) {
            continue;
        }
        gPrevious[signal] = current;
        struct sigaction action {};
        action.sa_handler = &OnEndingSignal;
        sigemptyset(&action.sa_mask);
        for (const int other : kEndingSignals) {
            sigaddset(&action.sa_mask, other);
        }
        ::sigaction(signal, &action, nullptr);
    }
    // A write beyond the file size limit (ulimit -f) then fails with EFBIG, reported as such,
    // instead of ending the program with its temporaries left behind.
    struct sigaction current {};
    ::sigaction(SIGXFSZ, nullptr, &current);
    if (current.sa_handler == SIG_DFL) {
        ::signal(SIGXFSZ, SIG_IGN);
    }
}

int Register(const QByteArray& path) {
    const int slot = gUsed.fetch_add(1);
    if (slot >= kSlots) {
        return -1;
    }
    gNames[slot].store(::strdup(path.constData()));
    gLive[slot].store(true);
    return slot;
}

long NameMax(const QByteArray& folder) {
    const long max = ::pathconf(folder.constData(), _PC_NAME_MAX);
    return max > 0 ? max : 255;
}

QByteArray LeftoverPrefix(const QByteArray& name, long nameMax) {
    const QByteArray some = TemporaryName(name, QByteArray(kRandomLength, 'x'), nameMax);
    return some.left(some.size() - kRandomLength - qsizetype(sizeof kSuffix - 1));
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A temporary of `name` whose lock can be taken belongs to no live run.
void RemoveLeftovers(const QByteArray& folder, const QByteArray& name, long nameMax) {
    const QByteArray prefix = LeftoverPrefix(name, nameMax);
    const qsizetype length = prefix.size() + kRandomLength + qsizetype(sizeof kSuffix - 1);
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (entryName.size() != length || !entryName.startsWith(prefix) ||
            !entryName.endsWith(kSuffix)) {
            continue;
        }
        const QByteArray path = folder + '/' + entryName;
        const int fd =
            ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &named) == 0 &&
            SameFile(opened, named)) {
            ::unlink(path.constData());
        }
        ::close(fd);
    }
    ::closedir(dir);
}

QByteArray RandomCharacters() {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray random(kRandomLength, '\0');
    for (char& c : random) {
        c = kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet - 1))];
    }
    return random;
}

}  // namespace

QByteArray TemporaryName(const QByteArray& name, const QByteArray& random, long nameMax) {
    const qsizetype overhead =
        1 + qsizetype(sizeof kMark - 1) + random.size() + qsizetype(sizeof kSuffix - 1);
    qsizetype keep = name.size();
    if (keep + overhead > nameMax) {
        keep = nameMax - overhead > 0 ? nameMax - overhead : 0;
        // Not inside a UTF-8 sequence: the first byte left out starts a character.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
            --keep;
        }
    }
    return '.' + name.left(keep) + kMark + random + kSuffix;
}

int CreateTemporary(const QByteArray& folder, const QByteArray& name, Temporary& temporary) {
    WatchSignals();
    const long nameMax = NameMax(folder);
    RemoveLeftovers(folder, name, nameMax);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = folder + '/' + TemporaryName(name, RandomCharacters(), nameMax);
        // Named for removal before it exists: a signal at any moment after leaves nothing.
        temporary.slot = Register(path);
        const int fd = ::open(path.constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            Forget(temporary);
            if (error == EEXIST) {
                continue;
            }
            return error;
        }
        // Locked, and still under its name: another run that took it for a leftover in the
        // moment before the lock has removed it, and the next name is tried.
        struct stat opened {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 ||
            ::lstat(path.constData(), &named) != 0 || !SameFile(opened, named)) {
            Forget(temporary);
            ::close(fd);
            continue;
        }
        temporary.fd = fd;
        temporary.path = path;
        return 0;
    }
    return EEXIST;
}

void Forget(Temporary& temporary) {
    if (temporary.slot >= 0) {
        gLive[temporary.slot].store(false);
        temporary.slot = -1;
    }
}

void Remove(Temporary& temporary) {
    if (temporary.fd >= 0) {
        ::close(temporary.fd);
        temporary.fd = -1;
    }
    if (!temporary.path.isEmpty()) {
        ::unlink(temporary.path.constData());
        temporary.path.clear();
    }
    Forget(temporary);
}

SignalsHeld::SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kEndingSignals) {
        sigaddset(&held, signal);
    }
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace vetrel::lab::posix
