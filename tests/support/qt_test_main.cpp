// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Widgets are tested without a display, at 96 dots per inch, whatever the caller's session has.
    // Under Wine the text-fit check alone asks for Windows' own platform, whose fonts are those
    // a Windows computer resolves for the layouts' names.
    if (qgetenv("QT_QPA_PLATFORM") != "windows") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QT_FONT_DPI", "96");
    qunsetenv("QT_SCALE_FACTOR");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
