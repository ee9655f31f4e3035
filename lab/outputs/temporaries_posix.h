// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The temporaries that new file contents are written to before they replace the files, on
// Linux, and the system calls retried when a signal interrupts them. Internal to the outputs.

#include <QByteArray>

#include <cerrno>
#include <csignal>

namespace vetrel::lab::posix {

// A system call again while a signal interrupts it (EINTR), but not forever: a call that is
// interrupted a thousand times running is reported as interrupted.
template <typename Call>
auto Retried(Call call) {
    auto result = call();
    for (int attempt = 0; result == -1 && errno == EINTR && attempt < 1000; ++attempt) {
        result = call();
    }
    return result;
}

// A temporary beside the file it will replace, named ".NAME.vetrel-lab.XXXXXX.tmp" (NAME cut
// short at a character's boundary where the whole would exceed the file system's name length),
// so that a leftover is recognised as vetrel-lab's. While its run lives it is held under an
// exclusive lock (flock) and it is removed when the run ends on a signal whose default action
// ends a program (SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGALRM, ...); one left by a run that was
// killed outright (SIGKILL, a power loss) is removed by the next run that writes the same file.
// Its folder is named by a descriptor, so that it is found even where the folder has moved.
struct Temporary {
    int folder = -1;  // the folder's descriptor, held by the caller while the temporary lives
    int fd = -1;      // open for writing, empty, mode 0600, locked
    QByteArray name;  // in the folder
    int slot = -1;    // its entry among the names removed on a signal; -1 when it has none
};

// Removes the leftovers of dead runs for `name` in `folder`, then creates the temporary there.
// Returns 0, or the errno of the failure (no temporary is left then).
int CreateTemporary(int folder, const QByteArray& name, Temporary& temporary);

// The temporary's name is no longer removed on a signal (it has become the file, holds the old
// contents that could not be put back, or is gone).
void Forget(Temporary& temporary);

// Closes the temporary and removes its name, if it still has one; 0, or the errno of a failed
// removal (the temporary is forgotten either way).
int Remove(Temporary& temporary);

// The name a temporary of `name` gets, with `random` in place of its six random characters,
// for a file system whose names may be `nameMax` bytes long.
QByteArray TemporaryName(const QByteArray& name, const QByteArray& random, long nameMax);

// While it lives, the signals that end a run are held back in the calling thread (and those that
// other threads receive are passed on to it): they take effect once the files have all been
// replaced, or all been put back.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

}  // namespace vetrel::lab::posix
