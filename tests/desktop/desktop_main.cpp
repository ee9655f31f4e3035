// SPDX-License-Identifier: GPL-3.0-or-later
// main() of the window-manager tests: each run starts its own X server, with openbox or with no
// window manager (--window-manager=openbox|none), and runs the tests on Qt's xcb platform there.

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tests/desktop/x_session.h"

using vetrel::desktop_testing::WindowManager;
using vetrel::desktop_testing::XSession;

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    WindowManager manager = WindowManager::openbox;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--window-manager=openbox") == 0) {
            manager = WindowManager::openbox;
        } else if (std::strcmp(arg, "--window-manager=none") == 0) {
            manager = WindowManager::none;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    vetrel::desktop_testing::SetCurrentWindowManager(manager);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }

    std::string error;
    const std::unique_ptr<XSession> session = XSession::Start(manager, &error);
    if (!session) {
        std::fprintf(stderr, "no X session for the tests: %s\n", error.c_str());
        return 1;
    }
    // The real X server of the session, at 96 dots per inch like every widget test.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_FONT_DPI", "96");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    int rc = 0;
    {
        // Gone before the server is.
        QApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    return rc;
}
