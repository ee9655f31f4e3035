// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pictures written as rows of characters, one character a pixel, for tests that compare pixels
// exactly. A mismatch is easier to read as two pictures than as a list of coordinates.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <map>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/color.h"

namespace vetrel::platform::test {

using Art = std::vector<std::string>;
using Palette = std::map<char, TColor>;

inline TBitmap BitmapFromArt(const Art& art, const Palette& palette) {
    TBitmap bitmap(int(art.at(0).size()), int(art.size()));
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            bitmap.setPixel(x, y, palette.at(art[y][x]));
        }
    }
    return bitmap;
}

// The picture as art; a colour missing from the palette shows as '?'.
inline Art ArtOf(const QImage& image, const Palette& palette) {
    Art art;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            const TColor c = ColorOfPixel(image.pixel(x, y));
            char ch = '?';
            for (const auto& [key, colour] : palette) {
                if (colour == c) {
                    ch = key;
                }
            }
            row += ch;
        }
        art.push_back(row);
    }
    return art;
}

// Compares, and on a mismatch writes the actual picture as NAME.actual.png into the working
// directory so that it can be looked at.
inline void ExpectArt(const QImage& actual, const Art& expected, const Palette& palette,
                      const std::string& name) {
    const Art got = ArtOf(actual, palette);
    EXPECT_EQ(got, expected) << name;
    if (got != expected) {
        actual.save(QString::fromStdString(name + ".actual.png"), "PNG");
    }
}

}  // namespace vetrel::platform::test
