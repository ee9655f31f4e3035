// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the Windows bitmap decoder. Any outcome other than a decoded picture
// of a sane size or the "not valid" error is a finding: a crash, a sanitizer report, a hang or
// another exception.
#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/bitmap_loader.h"
#include "platform/errors.h"

// The reader's warnings about broken files would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QImage image = vetrel::platform::DecodeWindowsBitmap(bytes);
        if (image.isNull() || image.format() != QImage::Format_RGB32 || image.width() < 1 ||
            image.height() < 1 || image.width() > vetrel::platform::kMaxBitmapSide ||
            image.height() > vetrel::platform::kMaxBitmapSide) {
            std::abort();
        }
        // Touch every pixel, so that a picture short of pixel memory shows up under ASan; an
        // RGB32 pixel is always opaque.
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((row[x] >> 24) != 0xFFu) {
                    std::abort();
                }
            }
        }
    } catch (const vetrel::platform::PlatformError& e) {
        if (std::string(e.what()) != "Bitmap image is not valid") {
            std::abort();
        }
    }
    return 0;
}
