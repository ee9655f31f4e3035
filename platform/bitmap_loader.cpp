// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bitmap_loader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/errors.h"

namespace vetrel::platform {

namespace {

[[noreturn]] void CannotOpen(const QString& name) {
    throw PlatformError("Cannot open file " + name.toStdString());
}

[[noreturn]] void NotValid() {
    throw PlatformError("Bitmap image is not valid");
}

#ifdef _WIN32
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { ::CloseHandle(handle_); }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};
#else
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
#endif

// Little-endian fields of the file; the caller has checked that they lie inside `bytes`.
std::uint32_t U16(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
}
std::uint32_t U32(const QByteArray& bytes, qsizetype at) {
    return U16(bytes, at) | (U16(bytes, at + 2) << 16);
}
std::int32_t I32(const QByteArray& bytes, qsizetype at) {
    return static_cast<std::int32_t>(U32(bytes, at));
}

constexpr qsizetype kFileHeaderSize = 14;  // BITMAPFILEHEADER
constexpr std::uint32_t kCoreHeader = 12;  // BITMAPCOREHEADER
constexpr std::uint32_t kInfoHeader = 40;  // BITMAPINFOHEADER
constexpr std::uint32_t kV4Header = 108;   // BITMAPV4HEADER
constexpr std::uint32_t kV5Header = 124;   // BITMAPV5HEADER

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;

// Walks a run-length encoded pixel stream from `at` to the end of `bytes` without decoding it.
// It is complete when it reaches the end-of-bitmap code, or the end-of-line code of its last row,
// before the bytes run out.
bool RleStreamComplete(const QByteArray& bytes, qsizetype at, std::int64_t height, bool fourBit) {
    const qsizetype size = bytes.size();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    std::int64_t row = 0;
    while (at + 2 <= size) {
        const unsigned count = b[at];
        const unsigned code = b[at + 1];
        at += 2;
        if (count > 0) {
            continue;  // a run of `count` pixels of one value
        }
        if (code == 0) {  // end of line
            if (++row >= height) {
                return true;
            }
        } else if (code == 1) {  // end of bitmap
            return true;
        } else if (code == 2) {  // move right and down by the next two bytes
            if (at + 2 > size) {
                return false;
            }
            // Rows below the last are kept on the last, as the decoder does.
            row = std::min<std::int64_t>(row + b[at + 1], height - 1);
            at += 2;
        } else {  // `code` literal pixels, padded to an even number of bytes
            qsizetype literal = fourBit ? (qsizetype(code) + 1) / 2 : qsizetype(code);
            literal += literal & 1;
            if (at + literal > size) {
                return false;
            }
            at += literal;
        }
    }
    return false;
}

// The header checks that the reader leaves out, so that what it decodes is exactly the picture
// the header describes: nothing is taken from past the end of the data, nothing huge allocated.
void CheckHeaders(const QByteArray& bytes, int& width, int& height) {
    const qsizetype size = bytes.size();
    if (size < kFileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M') {
        NotValid();
    }
    const std::uint32_t dataOffset = U32(bytes, 10);
    const std::uint32_t headerSize = U32(bytes, kFileHeaderSize);
    if (headerSize != kCoreHeader && headerSize != kInfoHeader && headerSize != kV4Header &&
        headerSize != kV5Header) {
        NotValid();
    }
    if (size < kFileHeaderSize + qsizetype(headerSize)) {
        NotValid();
    }
    const qsizetype h = kFileHeaderSize;
    std::int64_t w;
    std::int64_t signedHeight;
    std::uint32_t planes;
    std::uint32_t bits;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;
    if (headerSize == kCoreHeader) {
        w = U16(bytes, h + 4);
        signedHeight = U16(bytes, h + 6);
        planes = U16(bytes, h + 8);
        bits = U16(bytes, h + 10);
        if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
            NotValid();
        }
    } else {
        w = I32(bytes, h + 4);
        signedHeight = I32(bytes, h + 8);
        planes = U16(bytes, h + 12);
        bits = U16(bytes, h + 14);
        compression = U32(bytes, h + 16);
        colorsUsed = U32(bytes, h + 32);
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            NotValid();
        }
    }
    const bool topDown = signedHeight < 0;
    const std::int64_t absHeight = topDown ? -signedHeight : signedHeight;
    if (planes != 1 || w < 1 || w > kMaxBitmapSide || absHeight < 1 || absHeight > kMaxBitmapSide) {
        NotValid();
    }
    const bool rle = compression == kRle8 || compression == kRle4;
    const bool compressionFits = compression == kRgb || (compression == kRle8 && bits == 8) ||
                                 (compression == kRle4 && bits == 4) ||
                                 (compression == kBitFields && (bits == 16 || bits == 32));
    // Run-length encoded pictures are stored bottom-up only.
    if (!compressionFits || (rle && topDown)) {
        NotValid();
    }

    // The colour masks follow a plain info header; later headers hold them.
    qsizetype tableEnd = kFileHeaderSize + headerSize;
    if (compression == kBitFields && headerSize == kInfoHeader) {
        tableEnd += 12;
    }
    if (bits <= 8) {
        const std::uint32_t colors = colorsUsed != 0 ? colorsUsed : (1u << bits);
        if (colors > 256) {
            NotValid();
        }
        tableEnd += qsizetype(colors) * (headerSize == kCoreHeader ? 3 : 4);
    }
    if (tableEnd > size) {
        NotValid();
    }
    // An offset pointing into the headers means "right after the colour table", as the reader
    // takes it.
    const qsizetype dataStart =
        qsizetype(dataOffset) >= tableEnd ? qsizetype(dataOffset) : tableEnd;
    if (dataStart >= size) {
        NotValid();
    }
    if (rle) {
        if (!RleStreamComplete(bytes, dataStart, absHeight, compression == kRle4)) {
            NotValid();
        }
    } else {
        const std::int64_t stride = (w * bits + 31) / 32 * 4;
        if (dataStart + stride * absHeight > size) {
            NotValid();
        }
    }
    width = int(w);
    height = int(absHeight);
}

}  // namespace

#ifdef _WIN32
QByteArray ReadPictureFile(const QString& name) {
    if (name.isEmpty() || name.contains(QChar(u'\0'))) {
        CannotOpen(name);
    }
    // Others may read the file while it is read here, but not write it: a file open for writing
    // elsewhere fails with a sharing violation, and nobody can open it for writing until the
    // read is done. A bare name is taken from the current directory.
    const std::wstring path = name.toStdWString();
    const HANDLE opened = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        CannotOpen(name);  // missing, a folder, no permission, locked for writing
    }
    const Handle file(opened);
    // Devices (NUL, CON, COM1, ...) and pipes open under any name; only a disk file is a picture.
    LARGE_INTEGER size{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(file.get(), &size)) {
        CannotOpen(name);
    }

    QByteArray bytes;
    bytes.reserve(size.QuadPart < kMaxPictureFileBytes ? qsizetype(size.QuadPart)
                                                       : kMaxPictureFileBytes);
    char chunk[64 * 1024];
    while (bytes.size() < kMaxPictureFileBytes) {
        const DWORD want =
            DWORD(std::min<qsizetype>(sizeof chunk, kMaxPictureFileBytes - bytes.size()));
        DWORD got = 0;
        if (!::ReadFile(file.get(), chunk, want, &got, nullptr)) {
            CannotOpen(name);
        }
        if (got == 0) {
            break;
        }
        bytes.append(chunk, qsizetype(got));
    }
    return bytes;
}
#else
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
#endif

QImage DecodeWindowsBitmap(const QByteArray& bytes) {
    int width = 0;
    int height = 0;
    CheckHeaders(bytes, width, height);

    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        NotValid();
    }
    // The bytes are read as a Windows bitmap and nothing else, whatever they look like.
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage image;
    if (!reader.read(&image) || image.width() != width || image.height() != height) {
        NotValid();
    }
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull()) {
        NotValid();
    }
    return pixels;
}

}  // namespace vetrel::platform
