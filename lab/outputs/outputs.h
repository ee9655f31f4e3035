// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include "lab/common/argument.h"
#include "lab/common/error.h"

namespace vetrel::lab {

// The standard output of the run: a descriptor, and whether it was closed when the program
// started (the program then keeps the descriptor's number taken, so no file it opens lands on
// it, and reports the closed output when it has something to write).
struct StandardOutput {
    int fd = 1;
    bool closed = false;
};

// The outputs of one run, written all or nothing. A command first names each output it will
// write and says whether it prints text (before it computes anything), then gives each output
// its bytes and the text for the standard output, then commits them all. What a name means:
// - "-", and any name of the program's own standard output (/dev/stdout, /proc/self/fd/1), is
//   the standard output;
// - a name of another of the program's descriptors (/dev/stderr, /dev/stdin, /dev/fd/N,
//   /proc/self/fd/N), as given, is that descriptor: the bytes are written into it where it
//   stands, as `2>>log.txt` opened it, and a descriptor open only for reading is refused;
// - a character device or a FIFO (/dev/null, /dev/full, a named pipe) is opened when it is
//   named, as a shell's `>` opens it (a FIFO waits there for its reader), and written directly;
// - any other name is a regular file, wherever it lives, new or replaced: its bytes go to a
//   temporary beside it (".NAME.vetrel-lab.XXXXXX.tmp"), which replaces it only when every
//   output of the run has been written, keeping the old file's permissions (set-user-ID and
//   set-group-ID included where the owner and group are kept), its owner and its group as far
//   as the user may give them (a new file gets the umask's). A name that is a symbolic link
//   writes the file the link leads to, new or old, and keeps the link.
// A directory, a missing folder, a file this user may not write (its permission bits, another
// user's file, an immutable file, a read-only file system), a block device and the same file
// named twice are refused when the output is named. If anything fails, even while the files are
// being replaced, every existing file is as it was and no new file is left behind; a run ended
// by a signal removes its temporaries. Failures throw OutputError with the reason in Russian;
// the same file named twice throws UsageError.
class Outputs {
public:
    explicit Outputs(StandardOutput standardOutput = {});
    ~Outputs();
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;

    // Names the output of `option` (for the messages) at `path`; returns its handle.
    int declare(const QString& option, const Argument& path);
    bool isStandardOutput(int output) const;
    // The command will print text: a closed standard output is reported now, before anything
    // is computed.
    void expectText();
    void set(int output, QByteArray data);
    // Text for the standard output, after the data of an output declared as "-".
    void print(const QString& text);

    void commit();

private:
    struct Target;
    void discard();

    StandardOutput standardOutput_;
    std::vector<Target> targets_;
    QByteArray printed_;
};

// The Russian wording of a system error number, as the messages give reasons.
QString SystemErrorText(int error);

}  // namespace vetrel::lab
