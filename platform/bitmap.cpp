// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bitmap.h"

#include "platform/bitmap_loader.h"
#include "platform/canvas.h"

namespace vetrel::platform {

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TColor fill) {
    if (width > 0 && height > 0) {
        image_ = QImage(width, height, QImage::Format_RGB32);
        image_.fill(PixelOf(fill));
    }
}

TBitmap::TBitmap(const TBitmap& other) : image_(other.image_) {}

// The canvas stays with this object (it draws into image_, whatever pixels that holds), so a
// canvas handed out earlier keeps working after an assignment.
TBitmap& TBitmap::operator=(const TBitmap& other) {
    image_ = other.image_;
    return *this;
}

TBitmap::~TBitmap() = default;

TColor TBitmap::pixel(int x, int y) const {
    return ColorOfPixel(reinterpret_cast<const std::uint32_t*>(image_.constScanLine(y))[x]);
}

void TBitmap::setPixel(int x, int y, TColor c) {
    reinterpret_cast<std::uint32_t*>(image_.scanLine(y))[x] = PixelOf(c);
}

void TBitmap::LoadFromFile(const QString& name) {
    // Both steps throw before image_ is touched, so a failed load keeps the old picture.
    const QImage loaded = DecodeWindowsBitmap(ReadPictureFile(name));
    assign(loaded);
}

void TBitmap::assign(const QImage& image) {
    if (image.isNull()) {
        image_ = QImage();
    } else if (image.format() == QImage::Format_RGB32) {
        image_ = image;
    } else {
        image_ = image.convertToFormat(QImage::Format_RGB32);
    }
}

TCanvas& TBitmap::canvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<TCanvas>(&image_);
    }
    return *canvas_;
}

}  // namespace vetrel::platform
