// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/pictures/bmp_reading.h"

#include <QDir>
#include <QFile>

#include <cstdint>

#include "pictures/diagram.h"
#include "platform/bitmap_loader.h"
#include "platform/errors.h"

namespace vetrel::pictures::testing_support {

namespace {

std::uint32_t U32(const QByteArray& b, int at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

std::uint16_t U16(const QByteArray& b, int at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

}  // namespace

QImage CompiledDiagram() {
    try {
        return vetrel::platform::DecodeWindowsBitmap(DiagramFile());
    } catch (const vetrel::platform::PlatformError&) {
        return QImage();
    }
}

QString PicturesDir() {
    return QStringLiteral(VETREL_PICTURES_DIR);
}

QByteArray ReadCommittedFile(const QString& name) {
    QFile file(QDir(PicturesDir()).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        return {};
    }
    return file.readAll();
}

::testing::AssertionResult ParseBmp24(const QByteArray& bytes, QImage& image) {
    constexpr int kHeaders = 14 + 40;
    if (bytes.size() < kHeaders) {
        return ::testing::AssertionFailure() << "shorter than the two headers: " << bytes.size();
    }
    if (bytes[0] != 'B' || bytes[1] != 'M') {
        return ::testing::AssertionFailure() << "no 'BM' signature";
    }
    const std::uint32_t fileSize = U32(bytes, 2);
    const std::uint32_t offset = U32(bytes, 10);
    const std::uint32_t infoSize = U32(bytes, 14);
    const auto width = static_cast<std::int32_t>(U32(bytes, 18));
    const auto height = static_cast<std::int32_t>(U32(bytes, 22));
    const std::uint16_t planes = U16(bytes, 26);
    const std::uint16_t bits = U16(bytes, 28);
    const std::uint32_t compression = U32(bytes, 30);
    if (infoSize != 40) {
        return ::testing::AssertionFailure() << "info header of " << infoSize << " bytes, not 40";
    }
    if (planes != 1 || bits != 24 || compression != 0) {
        return ::testing::AssertionFailure() << "planes " << planes << ", " << bits
                                             << " bits per pixel, compression " << compression;
    }
    if (width <= 0 || height <= 0) {
        return ::testing::AssertionFailure()
               << "size " << width << " x " << height << " (rows must run bottom-up)";
    }
    const std::uint32_t stride = (std::uint32_t(width) * 3 + 3) / 4 * 4;
    if (offset != kHeaders || fileSize != std::uint32_t(bytes.size()) ||
        fileSize != offset + stride * std::uint32_t(height)) {
        return ::testing::AssertionFailure()
               << "offset " << offset << ", header size " << fileSize << ", actual size "
               << bytes.size() << ", pixel rows need " << stride * std::uint32_t(height);
    }
    image = QImage(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const int row = int(offset) + (height - 1 - y) * int(stride);
        for (int x = 0; x < width; ++x) {
            const int at = row + 3 * x;
            image.setPixel(x, y,
                           qRgb(std::uint8_t(bytes[at + 2]), std::uint8_t(bytes[at + 1]),
                                std::uint8_t(bytes[at])));
        }
    }
    return ::testing::AssertionSuccess();
}

void SaveForInspection(const QImage& image, const QString& name) {
    const QString path = QDir::current().filePath(name + QStringLiteral(".png"));
    image.save(path, "PNG");
    std::printf("actual picture written to %s\n", qPrintable(path));
}

}  // namespace vetrel::pictures::testing_support
