// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

#include <memory>

#include "platform/color.h"

namespace vetrel::platform {

class TCanvas;

// A bitmap of 32-bit pixels (QImage::Format_RGB32). Empty (0 x 0) until it is given a size or
// loaded. Copying a TBitmap copies its pixels.
class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height, TColor fill = clWhite);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap();

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    bool isEmpty() const { return image_.isNull(); }

    TColor pixel(int x, int y) const;  // x, y inside the bitmap
    void setPixel(int x, int y, TColor c);

    // Loads a Windows bitmap file. `name` is used as given: a bare name is looked up in the
    // current directory. Throws PlatformError "Cannot open file NAME" when the file cannot be
    // opened as a regular file, and "Bitmap image is not valid" when it opens but holds no valid
    // Windows bitmap. On failure the bitmap keeps what it held before.
    void LoadFromFile(const QString& name);

    // Replaces the pixels by those of `image`, converted to Format_RGB32.
    void assign(const QImage& image);

    // The drawing surface of this bitmap; it stays valid as long as the bitmap lives.
    TCanvas& canvas();

    const QImage& image() const { return image_; }
    QImage& image() { return image_; }

private:
    QImage image_;
    std::unique_ptr<TCanvas> canvas_;
};

}  // namespace vetrel::platform
