// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace vetrel::desktop_testing {

enum class WindowManager { none, openbox };

// The window manager this run of the test program was started with (its option
// --window-manager=openbox or =none).
WindowManager CurrentWindowManager();
void SetCurrentWindowManager(WindowManager manager);

// A private X server for one run of a test program: Xvfb on a display number that it picks
// itself (-displayfd), so runs beside other X servers never collide, with a screen of
// kScreenWidth x kScreenHeight pixels, and openbox managing its windows or no window manager at
// all. Ends the manager and the server when destroyed.
class XSession {
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 800;

    // Starts the server and, for openbox, the manager, and returns once the manager has taken
    // charge of the screen. Null with `error` set when either cannot be started in time.
    static std::unique_ptr<XSession> Start(WindowManager manager, std::string* error);
    ~XSession();

    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // The display name to connect to, such as ":3".
    const std::string& display() const { return display_; }

private:
    XSession() = default;

    std::string display_;
    pid_t server_ = -1;
    pid_t manager_ = -1;
};

}  // namespace vetrel::desktop_testing
