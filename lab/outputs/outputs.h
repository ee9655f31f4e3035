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
// write (before it computes anything), then gives each its bytes and the text for the
// standard output, then commits them all:
// - "-", and any name of the program's own standard output (/dev/stdout, /proc/self/fd/1), is
//   the standard output;
// - a character device or a FIFO (/dev/null, /dev/full, a named pipe), or another name under
//   /dev/ or /proc/, is written directly, as its name means;
// - any other name is a regular file, new or replaced: its bytes go to a temporary file beside
//   it, which replaces it only when every output of the run has been written, keeping the old
//   file's permissions and owner (a new file gets the umask's). A name that is a symbolic link
//   replaces the file the link points to and keeps the link.
// A directory, a missing folder, a read-only file, a block device and the same file named twice
// are refused when the output is named. If anything fails, every existing file stays as it was
// and no new file is left behind. Failures throw OutputError with the reason in Russian; the
// same file named twice throws UsageError.
class Outputs {
public:
    explicit Outputs(StandardOutput standardOutput = {});
    ~Outputs();
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;

    // Names the output of `option` (for the messages) at `path`; returns its handle.
    int declare(const QString& option, const Argument& path);
    bool isStandardOutput(int output) const;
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
