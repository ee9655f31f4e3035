// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/outputs/temporaries_posix.h"

#include <QRandomGenerator>

#include <atomic>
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

// The signals whose default action ends the program without a core dump, after which its
// temporaries are removed: those a user, a terminal, a timer or a supervisor sends. The faults
// of the program itself (SIGSEGV, SIGABRT ...) leave theirs to the next run.
const sigset_t& EndingSignals() {
    static const sigset_t ending = [] {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2,
                                 SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGXCPU, SIGPWR}) {
            sigaddset(&set, signal);
        }
#ifdef SIGSTKFLT
        sigaddset(&set, SIGSTKFLT);
#endif
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
            sigaddset(&set, signal);
        }
        return set;
    }();
    return ending;
}

// The names removed on a signal, each in its folder's descriptor. A name is copied once, before
// its entry goes live, and never written again, so the handler reads nothing that changes under
// it; the copies stay reachable here for the process's life (a run has a handful).
constexpr int kSlots = 64;
std::atomic<char*> gNames[kSlots];
std::atomic<int> gFolders[kSlots];
std::atomic<bool> gLive[kSlots];
std::atomic<int> gUsed{0};

// The thread that writes the outputs: a signal another thread receives is passed on to it, so
// that holding signals back in that thread holds them back for the process.
std::atomic<long> gOwner{0};
struct sigaction gPrevious[NSIG];

long ThreadId() {
    return long(::syscall(SYS_gettid));
}

// Only async-signal-safe calls: unlinkat, sigaction, raise, the raw system calls.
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
            ::unlinkat(gFolders[i].load(), name, 0);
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
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        // A signal ignored by whoever started the program (nohup, a background job) stays so.
        if (sigismember(&EndingSignals(), signal) != 1 ||
            ::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
            continue;
        }
        gPrevious[signal] = current;
        struct sigaction action {};
        action.sa_handler = &OnEndingSignal;
        action.sa_mask = EndingSignals();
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

int Register(int folder, const QByteArray& name) {
    const int slot = gUsed.fetch_add(1);
    if (slot >= kSlots) {
        return -1;
    }
    gNames[slot].store(::strdup(name.constData()));
    gFolders[slot].store(folder);
    gLive[slot].store(true);
    return slot;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opened, locked, and still the file under its name: a live run holds the lock of its
// temporaries. Where the file system has no locks (some network ones), a new temporary goes
// unlocked and no leftover can be told from a live run's. -1 with EEXIST when the name is
// another's.
int OpenLocked(int folder, const QByteArray& name, int flags) {
    const int fd = Retried([&] { return ::openat(folder, name.constData(), flags, 0600); });
    if (fd < 0) {
        return -1;
    }
    const bool created = (flags & O_CREAT) != 0;
    const int locked = Retried([&] { return ::flock(fd, LOCK_EX | LOCK_NB); });
    struct stat opened {};
    struct stat named {};
    if ((locked == 0 || (created && errno != EWOULDBLOCK)) && ::fstat(fd, &opened) == 0 &&
        S_ISREG(opened.st_mode) &&
        ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(opened, named)) {
        return fd;
    }
    ::close(fd);
    errno = EEXIST;
    return -1;
}

// A temporary of `name` whose lock can be taken belongs to no live run.
void RemoveLeftovers(int folder, const QByteArray& name, long nameMax) {
    const QByteArray some = TemporaryName(name, QByteArray(kRandomLength, 'x'), nameMax);
    const QByteArray prefix =
        some.left(some.size() - kRandomLength - qsizetype(sizeof kSuffix - 1));
    const int listed =
        Retried([&] { return ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (dir == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        if (entryName.size() != some.size() || !entryName.startsWith(prefix) ||
            !entryName.endsWith(kSuffix)) {
            continue;
        }
        const int fd = OpenLocked(folder, entryName,
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            ::unlinkat(folder, entryName.constData(), 0);
            ::close(fd);
        }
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

int CreateTemporary(int folder, const QByteArray& name, Temporary& temporary) {
    WatchSignals();
    const long max = ::fpathconf(folder, _PC_NAME_MAX);
    const long nameMax = max > 0 ? max : 255;
    RemoveLeftovers(folder, name, nameMax);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.folder = folder;
        temporary.name = TemporaryName(name, RandomCharacters(), nameMax);
        // Named for removal before it exists: a signal at any moment after leaves nothing.
        temporary.slot = Register(folder, temporary.name);
        // Another run that took it for a leftover in the moment before the lock has removed
        // it, and the next name is tried.
        temporary.fd = OpenLocked(folder, temporary.name,
                                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (temporary.fd >= 0) {
            return 0;
        }
        const int error = errno;
        Forget(temporary);
        temporary.name.clear();
        if (error != EEXIST) {
            return error;
        }
    }
    return EEXIST;
}

void Forget(Temporary& temporary) {
    if (temporary.slot >= 0) {
        gLive[temporary.slot].store(false);
        temporary.slot = -1;
    }
}

int Remove(Temporary& temporary) {
    if (temporary.fd >= 0) {
        ::close(temporary.fd);
        temporary.fd = -1;
    }
    int error = 0;
    if (!temporary.name.isEmpty() &&
        Retried([&] { return ::unlinkat(temporary.folder, temporary.name.constData(), 0); }) != 0) {
        error = errno;
    }
    temporary.name.clear();
    Forget(temporary);
    return error;
}

SignalsHeld::SignalsHeld() {
    ::pthread_sigmask(SIG_BLOCK, &EndingSignals(), &previous_);
}

SignalsHeld::~SignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace vetrel::lab::posix
