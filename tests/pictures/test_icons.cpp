// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon as committed for the desktop's icon theme, and the copy compiled into the
// program for its windows.
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include "tests/pictures/bmp_reading.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitIconResource() {
    Q_INIT_RESOURCE(icons);
}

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

TEST(Icon, WindowIconResourceIsTheCommitted64PixelIcon) {
    InitIconResource();
    QFile resource(QStringLiteral(":/icons/vetrel_64.png"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    EXPECT_EQ(resource.readAll(), ReadCommittedFile(QStringLiteral("icons/vetrel_64.png")));
}

}  // namespace
