// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bitmap_loader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "platform/picture_file.h"

namespace vetrel::platform {

namespace {

[[noreturn]] void NotValid() {
    throw PlatformError("Bitmap image is not valid");
}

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
