// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QString>

#include <gtest/gtest.h>

namespace vetrel::pictures::testing_support {

inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kBlack = 0xFF000000;
inline constexpr QRgb kOrange = 0xFFFFCC99;  // 255, 204, 153

// The committed pictures folder.
QString PicturesDir();
QByteArray ReadCommittedFile(const QString& name);

// An independent reading of a classic Windows bitmap: BITMAPFILEHEADER, a 40-byte
// BITMAPINFOHEADER, 24 bits per pixel, no compression, bottom-up rows padded to 4 bytes, and a
// file size that matches the header exactly. Anything else fails with the reason.
::testing::AssertionResult ParseBmp24(const QByteArray& bytes, QImage& image);

// The diagram as the program shows it: the compiled-in file decoded by the program's bitmap
// decoder. A null image where the resource is missing or does not decode.
QImage CompiledDiagram();

// Writes `image` as NAME.png into the working directory, so that a failing picture can be seen.
void SaveForInspection(const QImage& image, const QString& name);

inline int Luma(QRgb c) {
    return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000;
}

}  // namespace vetrel::pictures::testing_support
