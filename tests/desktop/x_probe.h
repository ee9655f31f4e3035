// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <xcb/xcb.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vetrel::desktop_testing {

// What the X server and the window manager say about the program's windows, read over a
// connection of its own as xprop and xwininfo read them, and the requests that a pager or a
// task bar sends to the window manager. Connects to $DISPLAY. From its creation on it hears of
// every top-level window that is mapped or moved.
class XProbe {
public:
    XProbe();
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool connected() const { return connection_ != nullptr; }

    // ICCCM WM_STATE: 1 normal, 3 iconic; 0 when the window is withdrawn or unmanaged.
    static constexpr std::uint32_t kNormalState = 1;
    static constexpr std::uint32_t kIconicState = 3;
    std::uint32_t WmState(xcb_window_t window);
    bool IsViewable(xcb_window_t window);

    // The values of a 32-bit property (CARDINAL, ATOM, WINDOW or the Motif hints); empty when the
    // window has none.
    std::vector<std::uint32_t> Property(xcb_window_t window, const char* name);
    // The names of the atoms a property lists, such as _NET_WM_STATE or _NET_WM_ALLOWED_ACTIONS.
    std::set<std::string> AtomNames(xcb_window_t window, const char* name);

    // The window's rectangle on the screen with whatever frame the window manager put around it:
    // the rectangle of its ancestor that is a child of the root window (the window itself
    // without a manager), border included.
    QRect OuterGeometry(xcb_window_t window);
    // The window's own (client) rectangle, in root coordinates.
    QRect ClientGeometry(xcb_window_t window);
    // The ancestor of `window` that is a child of the root window.
    xcb_window_t TopLevel(xcb_window_t window);

    // The window manager's _NET_ACTIVE_WINDOW and _NET_CLIENT_LIST_STACKING (bottom first).
    xcb_window_t ActiveWindow();
    std::vector<xcb_window_t> Stacking();

    // Requests to the window manager, as a task bar or pager sends them.
    void Iconify(xcb_window_t window);                        // WM_CHANGE_STATE, IconicState
    void Activate(xcb_window_t window);                       // _NET_ACTIVE_WINDOW
    void RequestClientSize(xcb_window_t window, QSize size);  // _NET_MOVERESIZE_WINDOW

    // From now on hears of the mappings and unmappings of `window` itself (a manager's frame
    // hides the client inside it by unmapping it); Unmappings() counts those heard so far.
    void WatchMapping(xcb_window_t window);
    int Unmappings(xcb_window_t window);

    // The top-left corners at which the top-level window `topLevel` has stood since it was last
    // mapped, in the order the server announced them: its place at the mapping first, then every
    // move. Empty when it has not been mapped since this probe was made.
    std::vector<QPoint> PositionsSinceMapped(xcb_window_t topLevel);

private:
    xcb_atom_t Atom(const char* name);
    void SendToRoot(xcb_window_t window, const char* type, const std::uint32_t (&data)[5]);
    void ReadEvents();
    void Sync();

    struct Announcement {
        enum Kind { mapped, unmapped, placed } kind;
        xcb_window_t window;
        QPoint position;  // where a placed window stands
    };

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    std::vector<Announcement> announcements_;
};

}  // namespace vetrel::desktop_testing
