// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/desktop/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace vetrel::desktop_testing {

namespace {

// A loaded machine (the sanitizer build runs beside other suites) may take seconds to start a
// server; a healthy one takes a fraction of a second.
constexpr std::chrono::seconds kStartTimeout{30};

WindowManager currentManager = WindowManager::none;

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Starts `argv` with the current environment, its standard input and output on /dev/null, its
// error output too when `quiet` (the X server's start-up chatter). `closeFd` is closed in the
// child. Returns the process id, or -1.
pid_t Spawn(const std::vector<std::string>& argv, bool quiet, int closeFd = -1) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (closeFd >= 0) {
        posix_spawn_file_actions_addclose(&actions, closeFd);
    }
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void Stop(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

// Reads the display number that Xvfb writes to -displayfd once it accepts connections.
bool ReadDisplayNumber(int fd, Clock::time_point deadline, std::string* number) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, MillisecondsLeft(deadline));
        if (ready <= 0) {
            return false;
        }
        char c = 0;
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0) {
            return false;
        }
        if (c == '\n') {
            return !number->empty();
        }
        number->push_back(c);
    }
}

// True once a window manager has taken charge of the screen: it redirects the root's children
// and has announced itself (_NET_SUPPORTING_WM_CHECK). Waits for property changes on the root.
bool WaitForWindowManager(const std::string& display, Clock::time_point deadline) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const char* name = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t check = atom != nullptr ? atom->atom : 0;
    std::free(atom);

    bool ready = false;
    while (!ready) {
        xcb_get_property_reply_t* prop = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_get_window_attributes_reply_t* attrs =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
        ready = prop != nullptr && xcb_get_property_value_length(prop) == 4 && attrs != nullptr &&
                (attrs->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
        std::free(prop);
        std::free(attrs);
        if (ready) {
            break;
        }
        // Sleep until the server sends something (a property of the root changed) or time is up.
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        if (poll(&p, 1, MillisecondsLeft(deadline)) <= 0) {
            break;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            std::free(event);
        }
        if (xcb_connection_has_error(c) != 0) {
            break;
        }
    }
    xcb_disconnect(c);
    return ready;
}

}  // namespace

WindowManager CurrentWindowManager() {
    return currentManager;
}

void SetCurrentWindowManager(WindowManager manager) {
    currentManager = manager;
}

std::unique_ptr<XSession> XSession::Start(WindowManager manager, std::string* error) {
    const auto deadline = Clock::now() + kStartTimeout;
    std::unique_ptr<XSession> session(new XSession);

    int fds[2];
    if (pipe(fds) != 0) {
        *error = "no pipe for -displayfd";
        return nullptr;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string screen =
        std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
    session->server_ = Spawn({VETREL_XVFB, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                              screen, "-nolisten", "tcp"},
                             true, fds[0]);
    close(fds[1]);
    std::string number;
    const bool started = session->server_ > 0 && ReadDisplayNumber(fds[0], deadline, &number);
    close(fds[0]);
    if (!started) {
        *error = "Xvfb did not start";
        return nullptr;
    }
    session->display_ = ":" + number;
    setenv("DISPLAY", session->display_.c_str(), 1);

    if (manager == WindowManager::openbox) {
        // The packaged configuration, whatever the user running the tests has made their own.
        session->manager_ =
            Spawn({VETREL_OPENBOX, "--sm-disable", "--config-file", VETREL_OPENBOX_CONFIG}, false);
        if (session->manager_ <= 0 || !WaitForWindowManager(session->display_, deadline)) {
            *error = "openbox did not take charge of " + session->display_;
            return nullptr;
        }
    }
    return session;
}

XSession::~XSession() {
    Stop(manager_);
    Stop(server_);
}

}  // namespace vetrel::desktop_testing
