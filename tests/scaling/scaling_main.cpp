// SPDX-License-Identifier: GPL-3.0-or-later
// main() for the scaled-screen tests. The screen scale must be set before the QApplication
// exists, so each factor is a run of its own: the program takes --scale=F (F as for
// QT_SCALE_FACTOR) and otherwise works as tests/support/qt_test_main.cpp: offscreen, 96 dpi.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tests/scaling/screen_scale.h"

int main(int argc, char** argv) {
    vetrel::scaling::ScreenScale scale;
    bool scaleGiven = false;
    bool listing = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
        constexpr const char kFlag[] = "--scale=";
        if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0) {
            if (!vetrel::scaling::ParseScale(QString::fromLatin1(argv[i] + sizeof kFlag - 1),
                                             scale)) {
                std::fprintf(stderr, "bad screen scale: %s\n", argv[i]);
                return 2;
            }
            scaleGiven = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    // At scale 1 every check here would hold trivially; only listing the tests needs no scale.
    if (!scaleGiven && !listing) {
        std::fprintf(stderr, "usage: %s --scale=F [gtest options]\n", argv[0]);
        return 2;
    }
    vetrel::scaling::SetScale(scale);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    // The factor alone decides the device pixel ratio, whatever the screen reports.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", scale.text.toLatin1());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
