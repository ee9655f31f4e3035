// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vetrel::platform {

// Watches the start of a window program's application object, which connects to the window
// system. Qt ends a program that finds no window system (no display, as on a text console or
// over ssh without -X, or one it cannot connect to) with a message that suggests reinstalling it
// and an abort, which dumps core. While a WindowSystemStart lives, that end is a plain message
// instead (that a graphical session is needed, what Qt found, that vetrel-lab needs none) and
// exit status 1. Qt's other messages of that time are held back and passed on when the start
// succeeded (Done, or the end of the object's life). Create it right before the QApplication.
class WindowSystemStart {
public:
    WindowSystemStart();
    ~WindowSystemStart();
    WindowSystemStart(const WindowSystemStart&) = delete;
    WindowSystemStart& operator=(const WindowSystemStart&) = delete;

    // The application object exists: Qt's own message handling is back, with what was held.
    void Done();

private:
    bool active_ = true;
};

}  // namespace vetrel::platform
