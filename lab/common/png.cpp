// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/common/png.h"

#include <QByteArray>
#include <QtEndian>

#include <array>
#include <cstdint>
#include <new>

#include "lab/common/error.h"

namespace vetrel::lab {

namespace {

// The chunks' CRC-32 (ISO 3309, the polynomial 0xEDB88320 reflected), one table for all.
const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void AppendBigEndian(QByteArray& out, std::uint32_t v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

// A chunk: length, type, data, and the CRC of type and data.
void AppendChunk(QByteArray& out, const char* type, const QByteArray& data) {
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    const auto& table = CrcTable();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (qsizetype i = start; i < out.size(); ++i) {
        crc = table[(crc ^ static_cast<std::uint8_t>(out[i])) & 0xFF] ^ (crc >> 8);
    }
    AppendBigEndian(out, crc ^ 0xFFFFFFFFu);
}

// The zlib compression level for a Qt-style quality: 0 to 100 runs from level 9 down to 0, as
// Qt's own PNG writer maps it; -1 is zlib's default, 6.
int ZlibLevel(int quality) {
    if (quality < 0) {
        return 6;
    }
    return (100 - qMin(quality, 100)) * 9 / 91;
}

// The scan lines as the PNG's filtered bytes. Every line is filtered with "Sub" (each byte less
// the same byte of the pixel to its left), which turns the long runs of one colour of these
// pictures (the background, the screen, straight lines) into runs of zeros for the compressor,
// at one subtraction a byte; the encoder's usual choice among five filters for every line costs
// far more and, on these pictures, saves little.
QByteArray FilteredLines(const QImage& image, int channels) {
    const int width = image.width();
    const int height = image.height();
    const qsizetype stride = qsizetype(width) * channels + 1;
    QByteArray raw(stride * height, Qt::Uninitialized);
    auto* to = reinterpret_cast<std::uint8_t*>(raw.data());
    for (int y = 0; y < height; ++y) {
        std::uint8_t* line = to + stride * y;
        line[0] = 1;  // Sub
        std::uint8_t* px = line + 1;
        if (channels == 1) {
            const std::uint8_t* from = image.constScanLine(y);
            std::uint8_t left = 0;
            for (int x = 0; x < width; ++x) {
                px[x] = static_cast<std::uint8_t>(from[x] - left);
                left = from[x];
            }
            continue;
        }
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t left[4] = {0, 0, 0, 0};
        for (int x = 0; x < width; ++x) {
            const QRgb p = from[x];
            const std::uint8_t bytes[4] = {std::uint8_t(qRed(p)), std::uint8_t(qGreen(p)),
                                           std::uint8_t(qBlue(p)), std::uint8_t(qAlpha(p))};
            for (int k = 0; k < channels; ++k) {
                px[k] = static_cast<std::uint8_t>(bytes[k] - left[k]);
                left[k] = bytes[k];
            }
            px += channels;
        }
    }
    return raw;
}

QByteArray Encode(const QImage& source, int quality);

[[noreturn]] void EncodingFailed(const QImage& image) {
    throw OutputError(QStringLiteral("не удалось закодировать рисунок PNG ") +
                      QString::number(image.width()) + QStringLiteral(" x ") +
                      QString::number(image.height()) +
                      QStringLiteral(" точек; файлы не записаны"));
}

}  // namespace

// The size comes separately because a null image reports 0 x 0; a caller that knows the size it
// asked for can have it named in the message.
void CheckAllocated(const QImage& image, int width, int height) {
    if (image.isNull()) {
        throw OutputError(QStringLiteral("не удалось нарисовать рисунок ") +
                          QString::number(width) + QStringLiteral(" x ") + QString::number(height) +
                          QStringLiteral(" точек: недостаточно памяти; файлы не записаны"));
    }
}

QByteArray EncodePng(const QImage& source, int quality) {
    CheckAllocated(source, source.width(), source.height());
    try {
        return Encode(source, quality);
    } catch (const std::bad_alloc&) {
        EncodingFailed(source);
    }
}

namespace {

QByteArray Encode(const QImage& source, int quality) {
    // Eight bits a sample: a palette of at most 256 colours as it is, other pictures as RGB,
    // with alpha where their format has it (as Qt's own writer chooses).
    QImage image;
    int colourType = 0;
    int channels = 0;
    if (source.format() == QImage::Format_Indexed8 && !source.colorTable().isEmpty() &&
        source.colorTable().size() <= 256) {
        image = source;
        colourType = 3;
        channels = 1;
    } else if (source.hasAlphaChannel()) {
        image = source.convertToFormat(QImage::Format_ARGB32);
        colourType = 6;
        channels = 4;
    } else {
        image = source.convertToFormat(QImage::Format_RGB32);
        colourType = 2;
        channels = 3;
    }
    CheckAllocated(image, source.width(), source.height());

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    AppendBigEndian(header, static_cast<std::uint32_t>(image.width()));
    AppendBigEndian(header, static_cast<std::uint32_t>(image.height()));
    header.append(char(8));           // bits per sample
    header.append(char(colourType));  // palette, RGB or RGBA
    header.append(3, char(0));        // deflate, adaptive filtering, no interlace
    AppendChunk(png, "IHDR", header);
    if (colourType == 3) {
        QByteArray palette;
        QByteArray alpha;
        bool translucent = false;
        for (const QRgb c : image.colorTable()) {
            palette.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
            alpha.append(char(qAlpha(c)));
            translucent = translucent || qAlpha(c) != 255;
        }
        AppendChunk(png, "PLTE", palette);
        if (translucent) {
            AppendChunk(png, "tRNS", alpha);
        }
    }
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        QByteArray density;
        AppendBigEndian(density, static_cast<std::uint32_t>(image.dotsPerMeterX()));
        AppendBigEndian(density, static_cast<std::uint32_t>(image.dotsPerMeterY()));
        density.append(char(1));  // per metre
        AppendChunk(png, "pHYs", density);
    }
    // qCompress gives a zlib stream after its own four-byte length: the stream is IDAT's data.
    const QByteArray compressed = qCompress(FilteredLines(image, channels), ZlibLevel(quality));
    if (compressed.size() <= 4) {
        EncodingFailed(image);
    }
    AppendChunk(png, "IDAT", compressed.mid(4));
    AppendChunk(png, "IEND", QByteArray());
    return png;
}

}  // namespace

}  // namespace vetrel::lab
