// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "panel/program.h"
#include "platform/window_system.h"

int main(int argc, char** argv) {
    // Without a window system the program ends with a plain word, not Qt's abort.
    vetrel::platform::WindowSystemStart windowSystem;
    QApplication app(argc, argv);
    windowSystem.Done();
    return vetrel::panel::RunProgram();
}
