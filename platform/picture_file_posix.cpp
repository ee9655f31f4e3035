// SPDX-License-Identifier: GPL-3.0-or-later
// ReadPictureFile (bitmap_loader.h) on Linux and in the browser: read with an advisory shared lock.
#include "platform/bitmap_loader.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/picture_file.h"

namespace vetrel::platform {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { ::close(fd_); }  // also drops the shared lock
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

QByteArray ReadPictureFile(const QString& name) {
    const QByteArray path = QFile::encodeName(name);
    if (path.isEmpty() || path.contains('\0')) {
        CannotOpen(name);
    }
    // Non-blocking, so that opening a FIFO does not wait for a writer; the type is then checked
    // on the opened descriptor itself, so the file checked is the file read.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        CannotOpen(name);
    }
    const Descriptor file(fd);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        CannotOpen(name);
    }
    // The file is read with writing by others denied, as far as Linux allows: there are no
    // mandatory share modes, so this takes an advisory shared lock, which holds off writers that
    // take an exclusive flock() until the read is done. A file that cannot be locked (held
    // exclusively by another, or on a file system without locks) is read all the same.
    (void)::flock(file.get(), LOCK_SH | LOCK_NB);

    QByteArray bytes;
    const qsizetype expected =
        qsizetype(st.st_size) < kMaxPictureFileBytes ? qsizetype(st.st_size) : kMaxPictureFileBytes;
    bytes.reserve(expected);
    // The size is only a hint: the file may change while it is read. Read to its end or the cap.
    char chunk[64 * 1024];
    while (bytes.size() < kMaxPictureFileBytes) {
        const qsizetype want =
            std::min<qsizetype>(sizeof chunk, kMaxPictureFileBytes - bytes.size());
        const ssize_t got = ::read(file.get(), chunk, std::size_t(want));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            CannotOpen(name);
        }
        if (got == 0) {
            break;
        }
        bytes.append(chunk, got);
    }
    return bytes;
}

}  // namespace vetrel::platform
