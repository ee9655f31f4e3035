// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The temporaries that new file contents are written to before they replace the files, on
// Linux. Internal to the outputs.

#include <QByteArray>

#include <csignal>

namespace vetrel::lab::posix {

// A temporary beside the file it will replace, named ".NAME.vetrel-lab.XXXXXX.tmp" (NAME cut
// short at a character's boundary where the whole would exceed the file system's name length),
// so that a leftover is recognised as vetrel-lab's. While its run lives it is held under an
// exclusive lock (flock) and it is removed when the run ends on SIGINT, SIGTERM, SIGHUP, SIGQUIT
// or SIGPIPE; one left by a run that was killed outright (SIGKILL, a power loss) is removed by
// the next run that writes the same file.
struct Temporary {
    int fd = -1;      // open for writing, empty, mode 0600, locked
    QByteArray path;  // folder + "/" + its name
    int slot = -1;    // its entry among the names removed on a signal; -1 when it has none
};

// Removes the leftovers of dead runs for `name` in `folder`, then creates the temporary.
// Returns 0, or the errno of the failure (no temporary is left then).
int CreateTemporary(const QByteArray& folder, const QByteArray& name, Temporary& temporary);

// The temporary's name is no longer removed on a signal (it has become the file, or is gone).
void Forget(Temporary& temporary);

// Closes the temporary, removes its name and forgets it.
void Remove(Temporary& temporary);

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
