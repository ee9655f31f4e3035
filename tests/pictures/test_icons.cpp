// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon as committed for the desktop's icon theme, and the copy compiled into the
// program for its windows.
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>

#include <gtest/gtest.h>

#include "pictures/window_icon.h"
#include "tests/pictures/bmp_reading.h"

namespace {

using namespace vetrel::pictures::testing_support;

// The hicolor theme's application sizes that the desktop entry's icon is installed in.
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

TEST(Icon, EachSizeIsASquareOfThatSizeWithTransparentCornersAndAnOpaqueMiddle) {
    for (int size : kSizes) {
        SCOPED_TRACE(size);
        const QString name = QStringLiteral("icons/vetrel_%1.png").arg(size);
        QImage icon;
        ASSERT_TRUE(icon.loadFromData(ReadCommittedFile(name), "PNG")) << name.toStdString();
        ASSERT_EQ(icon.size(), QSize(size, size));
        ASSERT_TRUE(icon.hasAlphaChannel());
        const int last = size - 1;
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)}) {
            EXPECT_EQ(qAlpha(icon.pixel(corner)), 0) << corner.x() << "," << corner.y();
        }
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }
}

QImage CommittedPng(int size) {
    QImage icon;
    icon.loadFromData(ReadCommittedFile(QStringLiteral("icons/vetrel_%1.png").arg(size)), "PNG");
    return icon;
}

// The bare pixels beside the PNGs are the 64-pixel PNG's picture, read by their own layout:
// 64 rows of 64 pixels, top first, R G B A, alpha not premultiplied.
TEST(Icon, WindowIconPixelsFileIsThe64PixelPng) {
    const QByteArray bytes = ReadCommittedFile(QStringLiteral("icons/vetrel_64.rgba"));
    ASSERT_EQ(bytes.size(), 64 * 64 * 4);
    const QImage png = CommittedPng(64);
    ASSERT_EQ(png.size(), QSize(64, 64));
    int mismatches = 0;
    int translucent = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + (y * 64 + x) * 4;
            const QRgb expected = png.pixel(x, y);
            const QRgb stored = qRgba(p[0], p[1], p[2], p[3]);
            if (stored != expected && ++mismatches <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << stored
                              << " against the PNG's " << expected;
            }
            translucent += qAlpha(expected) > 0 && qAlpha(expected) < 255;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The edges are smoothed: with translucent pixels compared, premultiplied colours would show.
    EXPECT_GT(translucent, 0);
}

// The program's copy: the same bytes, compiled in uncompressed and shown without a copy.
TEST(Icon, WindowIconIsTheCommittedPixelsReadInPlace) {
    const QImage icon = vetrel::pictures::WindowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(64, 64));
    EXPECT_EQ(icon.format(), QImage::Format_RGBA8888);
    const QResource resource(QStringLiteral(":/icons/vetrel_64.rgba"));
    ASSERT_TRUE(resource.isValid());
    EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression);
    EXPECT_EQ(icon.constBits(), resource.data());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(icon.constBits()), icon.sizeInBytes()),
              ReadCommittedFile(QStringLiteral("icons/vetrel_64.rgba")));
}

// What a window's frame and the task bar are given, at the sizes they ask for, is what the
// 64-pixel PNG made when the program read it as its icon file.
TEST(Icon, WindowIconGivesTheSamePixmapsAsThePngFile) {
    const QIcon fromPng(QDir(PicturesDir()).filePath(QStringLiteral("icons/vetrel_64.png")));
    const QIcon shown(QPixmap::fromImage(vetrel::pictures::WindowIcon()));
    ASSERT_FALSE(fromPng.isNull());
    ASSERT_FALSE(shown.isNull());
    for (int size : {16, 24, 32, 48, 64}) {
        SCOPED_TRACE(size);
        const QImage expected = fromPng.pixmap(size).toImage();
        const QImage got = shown.pixmap(size).toImage();
        ASSERT_EQ(expected.size(), QSize(size, size));
        EXPECT_EQ(got.format(), expected.format());
        EXPECT_TRUE(got == expected);
    }
}

}  // namespace
