// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bitmap_loader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/picture_file.h"
#include "platform/system.h"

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

// The fields of the headers that the checks read.
struct BitmapHeader {
    std::uint32_t dataOffset;  // where the file header says the pixels begin
    std::uint32_t headerSize;  // kCoreHeader, kInfoHeader, kV4Header or kV5Header
    std::int64_t width;
    std::int64_t signedHeight;  // negative: stored top-down
    std::uint32_t planes;
    std::uint32_t bits;
    std::uint32_t compression = kRgb;
    std::uint32_t colorsUsed = 0;

    bool topDown() const { return signedHeight < 0; }
    std::int64_t height() const { return topDown() ? -signedHeight : signedHeight; }
    bool rle() const { return compression == kRle8 || compression == kRle4; }
};

// The file header and the bitmap header, of a known kind and with a known number of bits per
// pixel, wholly inside `bytes`.
BitmapHeader ReadHeader(const QByteArray& bytes) {
    const qsizetype size = bytes.size();
    if (size < kFileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M') {
        NotValid();
    }
    BitmapHeader header{};
    header.dataOffset = U32(bytes, 10);
    header.headerSize = U32(bytes, kFileHeaderSize);
    if (header.headerSize != kCoreHeader && header.headerSize != kInfoHeader &&
        header.headerSize != kV4Header && header.headerSize != kV5Header) {
        NotValid();
    }
    if (size < kFileHeaderSize + qsizetype(header.headerSize)) {
        NotValid();
    }
    const qsizetype h = kFileHeaderSize;
    if (header.headerSize == kCoreHeader) {
        header.width = U16(bytes, h + 4);
        header.signedHeight = U16(bytes, h + 6);
        header.planes = U16(bytes, h + 8);
        header.bits = U16(bytes, h + 10);
        if (header.bits != 1 && header.bits != 4 && header.bits != 8 && header.bits != 24) {
            NotValid();
        }
        return header;
    }
    header.width = I32(bytes, h + 4);
    header.signedHeight = I32(bytes, h + 8);
    header.planes = U16(bytes, h + 12);
    header.bits = U16(bytes, h + 14);
    header.compression = U32(bytes, h + 16);
    header.colorsUsed = U32(bytes, h + 32);
    const std::uint32_t bits = header.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        NotValid();
    }
    return header;
}

// One plane, a size within limits, and a compression that suits the bits per pixel.
void CheckGeometry(const BitmapHeader& header) {
    const std::int64_t height = header.height();
    if (header.planes != 1 || header.width < 1 || header.width > kMaxBitmapSide || height < 1 ||
        height > kMaxBitmapSide) {
        NotValid();
    }
    const std::uint32_t c = header.compression;
    const std::uint32_t bits = header.bits;
    const bool compressionFits = c == kRgb || (c == kRle8 && bits == 8) ||
                                 (c == kRle4 && bits == 4) ||
                                 (c == kBitFields && (bits == 16 || bits == 32));
    // Run-length encoded pictures are stored bottom-up only.
    if (!compressionFits || (header.rle() && header.topDown())) {
        NotValid();
    }
}

// Where the pixels begin: after the colour masks and the colour table, which must lie inside
// `bytes`, or further on where the file header says so.
qsizetype PixelDataStart(const QByteArray& bytes, const BitmapHeader& header) {
    // The colour masks follow a plain info header; later headers hold them.
    qsizetype tableEnd = kFileHeaderSize + header.headerSize;
    if (header.compression == kBitFields && header.headerSize == kInfoHeader) {
        tableEnd += 12;
    }
    if (header.bits <= 8) {
        const std::uint32_t colors =
            header.colorsUsed != 0 ? header.colorsUsed : (1u << header.bits);
        if (colors > 256) {
            NotValid();
        }
        tableEnd += qsizetype(colors) * (header.headerSize == kCoreHeader ? 3 : 4);
    }
    if (tableEnd > bytes.size()) {
        NotValid();
    }
    // An offset pointing into the headers means "right after the colour table", as the reader
    // takes it.
    const qsizetype dataStart =
        qsizetype(header.dataOffset) >= tableEnd ? qsizetype(header.dataOffset) : tableEnd;
    if (dataStart >= bytes.size()) {
        NotValid();
    }
    return dataStart;
}

// The pixels from `dataStart` on: every row of an uncompressed picture, or a complete
// run-length stream.
void CheckPixelData(const QByteArray& bytes, const BitmapHeader& header, qsizetype dataStart) {
    if (header.rle()) {
        if (!RleStreamComplete(bytes, dataStart, header.height(), header.compression == kRle4)) {
            NotValid();
        }
        return;
    }
    const std::int64_t stride = (header.width * header.bits + 31) / 32 * 4;
    if (dataStart + stride * header.height() > bytes.size()) {
        NotValid();
    }
}

// The header checks that the reader leaves out, so that what it decodes is exactly the picture
// the header describes: nothing is taken from past the end of the data, nothing huge allocated.
// Returns the header and where the pixels begin.
BitmapHeader CheckHeaders(const QByteArray& bytes, qsizetype& dataStart) {
    const BitmapHeader header = ReadHeader(bytes);
    CheckGeometry(header);
    dataStart = PixelDataStart(bytes, header);
    CheckPixelData(bytes, header, dataStart);
    return header;
}

// Uncompressed rows of 3-byte pixels (blue, green, red) under a plain info header, the kind
// every picture of the program is: decoded here straight from the bytes, to the pixels the
// reader gives them (opaque, the masks of the plain header), without its per-pixel mask
// arithmetic or a copy of the bytes. The checks have put every row inside `bytes`.
QImage DecodeTrueColour(const QByteArray& bytes, const BitmapHeader& header, qsizetype dataStart) {
    const int width = int(header.width);
    const int height = int(header.height());
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        NotValid();
    }
    const qsizetype stride = (qsizetype(width) * 3 + 3) / 4 * 4;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData()) + dataStart;
    for (int row = 0; row < height; ++row) {
        const unsigned char* from = data + qsizetype(row) * stride;
        auto* to = reinterpret_cast<std::uint32_t*>(
            image.scanLine(header.topDown() ? row : height - 1 - row));
        // Four bytes read for each pixel but the row's last, whose fourth may lie past the data:
        // on a little-endian machine the three of the pixel are then its blue, green and red.
        int x = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; x + 1 < width; ++x, from += 3) {
                std::uint32_t bytes;
                std::memcpy(&bytes, from, 4);
                to[x] = 0xFF000000u | bytes;
            }
        }
        for (; x < width; ++x, from += 3) {
            to[x] = 0xFF000000u | std::uint32_t(from[2]) << 16 | std::uint32_t(from[1]) << 8 |
                    std::uint32_t(from[0]);
        }
    }
    return image;
}

}  // namespace

QImage DecodeWindowsBitmap(const QByteArray& bytes) {
    qsizetype dataStart = 0;
    const BitmapHeader header = CheckHeaders(bytes, dataStart);
    if (header.headerSize == kInfoHeader && header.bits == 24 && header.compression == kRgb) {
        return DecodeTrueColour(bytes, header, dataStart);
    }
    const int width = int(header.width);
    const int height = int(header.height());

    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        NotValid();
    }
    // The bytes are read as a Windows bitmap and nothing else, whatever they look like.
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // A run-length stream may jump over pixels or end before the last row; those pixels keep
    // what a fresh Windows bitmap holds, zero, the colour table's first colour. Qt's reader
    // fills the image it is handed where that has the size and format it makes (8 bits a
    // pixel for both run-length kinds), and would leave them as the memory happened to be.
    QImage image;
    if (header.rle()) {
        image = QImage(width, height, QImage::Format_Indexed8);
        if (image.isNull()) {
            NotValid();
        }
        image.fill(0);
    }
    if (!reader.read(&image) || image.width() != width || image.height() != height) {
        NotValid();
    }
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    if (pixels.isNull()) {
        NotValid();
    }
    return pixels;
}

QImage DecodeCompiledBitmap(const QByteArray& bytes) {
    QImage pixels = DecodeWindowsBitmap(bytes);
    ReleaseProgramFilePages(bytes.constData(), bytes.size());
    return pixels;
}

}  // namespace vetrel::platform
