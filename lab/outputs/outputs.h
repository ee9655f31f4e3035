// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

#include "lab/common/argument.h"
#include "lab/common/error.h"

namespace vetrel::lab {

// What the program was started with: its standard output, whether the caller had closed it
// (the number is then held by /dev/null, so that no file the program opens lands on it, and
// the closed output is reported when there is something to write), and the descriptors the
// caller handed it, the only ones a name such as /dev/fd/N may stand for.
struct StandardOutput {
    int fd = 1;
    bool closed = false;
    std::vector<int> handed;
};

// Notes the descriptors the program was started with. Call it first in main, before anything
// opens a file, and before the closed standard ones are held (platform::HoldClosedStandardStream).
StandardOutput NoteStartingDescriptors();

// The outputs of one run, written all or nothing. A command first names each output it will
// write and says whether it prints text (before it computes anything), then gives each output
// its bytes and the text for the standard output, then commits them all. What a name means:
// - "-", and any name of the program's own standard output (/dev/stdout, /proc/self/fd/1), is
//   the standard output;
// - a name of another descriptor that the caller handed the program (/dev/stderr, /dev/stdin,
//   /dev/fd/N, /proc/self/fd/N), as given or through links, is that descriptor: the bytes are
//   written into it where it stands, as `2>>log.txt` opened it; a descriptor open only for
//   reading is refused, and so is one the caller closed or never handed (the program's own
//   files among them), as a shell refuses it;
// - a character device or a FIFO (/dev/null, /dev/full, a named pipe) is opened when it is
//   named, as a shell's `>` opens it (a FIFO waits there for its reader), and written directly;
// - any other name is a regular file, wherever it lives, new or replaced: its bytes go to a
//   temporary beside it (".NAME.vetrel-lab.XXXXXX.tmp"), which replaces it only when every
//   output of the run has been written, keeping the old file's permissions (set-user-ID and
//   set-group-ID included where the owner and group are kept), its owner and its group as far
//   as the user may give them (a new file gets the umask's). A name that is a symbolic link
//   writes the file the link leads to, new or old, and keeps the link; in a sticky
//   world-writable folder (/tmp) a link is followed only if it is the user's own or the
//   folder owner's, as the kernel's fs.protected_symlinks has it.
// A directory, a missing folder, a file this user may not write (its permission bits, another
// user's file, an immutable or append-only file, a read-only file system), a folder files can
// only be added to, a block device and the same file named twice are refused when the output
// is named. If anything fails, even while the files are being replaced, every existing file is
// as it was and no new file is left behind, or the message names what could not be put back
// and where its old contents lie; a run ended by a signal removes its temporaries. Failures
// throw OutputError with the reason in Russian; the same file named twice throws UsageError.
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
    // An output that is not the standard output, as the system writes it: a file replaced at
    // the commit, or a device, pipe or descriptor written directly. Each system defines it
    // (outputs_posix.cpp, outputs_windows.cpp); held by a shared pointer, whose deleter is
    // made where the type is complete, and which discards whatever was not committed.
    struct Target;
    struct Output {
        QString option;
        Argument path;
        QByteArray identity;             // what two names of one file share
        std::shared_ptr<Target> target;  // none: the standard output
        QByteArray data;
    };

    // The system's part. Each throws OutputError with the reason alone, but replaceFiles,
    // whose message is whole.
    // Resolves `path` and opens what a shell would open before the command runs; none for the
    // standard output.
    std::shared_ptr<Target> open(const Argument& path, QByteArray& identity) const;
    static bool replaces(const Target& target);  // a file, replaced at the commit
    // Into the temporary, down to the disk, or into the device or descriptor.
    static void write(Target& target, const QByteArray& data);
    void writeStandardOutput(const QByteArray& data) const;
    // Every file takes its new contents, or none does.
    void replaceFiles();

    StandardOutput standardOutput_;
    std::vector<Output> outputs_;
    QByteArray printed_;
};

// The Russian wording of a system error number, as the messages give reasons.
QString SystemErrorText(int error);

// "«name»", as the messages quote a file's name (control characters written out, native
// separators).
QString QuotedName(const QString& name);

}  // namespace vetrel::lab
