// SPDX-License-Identifier: GPL-3.0-or-later
// Frames and owners of windows on Linux, asked of the X server where Qt runs on X11 (system.h,
// window_frame.h).
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/system.h"
#include "platform/window_frame.h"

namespace vetrel::platform {

namespace {

// A window manager answers a frame request at once; one that is busy or ignores it is not waited
// for longer than this, and the window is corrected after mapping instead.
constexpr std::chrono::milliseconds kFrameAnswerTimeout{250};
constexpr std::chrono::milliseconds kFramePollInterval{1};

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    const auto length = static_cast<std::uint16_t>(std::strlen(name));
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, length, name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The values of a 32-bit property (CARDINAL, ATOM) of `window`; empty when it is not set.
std::vector<std::uint32_t> Property32(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                      xcb_atom_t type) {
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 4096), nullptr));
    if (!reply || reply->format != 32) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<std::uint32_t>(values, values + count);
}

// The frame in X pixels, before the window is mapped.
std::optional<QMargins> X11FrameBeforeMapping(xcb_connection_t* c, xcb_window_t window) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree) {
        return std::nullopt;
    }
    const xcb_window_t root = tree->root;
    // A window manager is the one client that redirects the root's children; without one a window
    // maps unframed exactly where it asked to be.
    const Reply<xcb_get_window_attributes_reply_t> rootAttributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
    if (!rootAttributes) {
        return std::nullopt;
    }
    if ((rootAttributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) == 0) {
        return QMargins();
    }

    const xcb_atom_t request = InternAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = InternAtom(c, "_NET_FRAME_EXTENTS");
    const std::vector<std::uint32_t> supported =
        Property32(c, root, InternAtom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE ||
        std::find(supported.begin(), supported.end(), request) == supported.end()) {
        return std::nullopt;
    }

    // The manager answers by setting _NET_FRAME_EXTENTS (left, right, top, bottom) on the window;
    // a value left from an earlier mapping must not pass for the answer.
    xcb_delete_property(c, window, extents);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);

    const auto deadline = std::chrono::steady_clock::now() + kFrameAnswerTimeout;
    for (;;) {
        const std::vector<std::uint32_t> frame = Property32(c, window, extents, XCB_ATOM_CARDINAL);
        if (frame.size() == 4) {
            const auto side = [](std::uint32_t v) { return static_cast<int>(std::min(v, 10000u)); };
            return QMargins(side(frame[0]), side(frame[2]), side(frame[1]), side(frame[3]));
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(kFramePollInterval);
    }
}

// The frame of a window that is on screen, as the server has it: the window's place inside its
// ancestor that is a child of the root (the manager's frame), and that ancestor's size. Any
// reparenting manager is measured so, whether it announces its frame or not.
std::optional<QMargins> X11FrameOfMappedWindow(xcb_connection_t* c, xcb_window_t window) {
    xcb_window_t top = window;
    for (;;) {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
        if (!tree) {
            return std::nullopt;
        }
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) {
            break;
        }
        top = tree->parent;
    }
    if (top == window) {
        return QMargins();
    }
    const Reply<xcb_get_geometry_reply_t> inner(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    const Reply<xcb_get_geometry_reply_t> outer(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr));
    const Reply<xcb_translate_coordinates_reply_t> offset(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, top, 0, 0), nullptr));
    if (!inner || !outer || !offset) {
        return std::nullopt;
    }
    const int border = outer->border_width;
    const int left = offset->dst_x + border;
    const int topSide = offset->dst_y + border;
    return QMargins(left, topSide, outer->width + 2 * border - left - inner->width,
                    outer->height + 2 * border - topSide - inner->height);
}

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// X frames are in the screen's own pixels, the layouts in device-independent ones.
std::optional<QMargins> FromNativePixels(const std::optional<QMargins>& native, QWindow* window) {
    if (!native) {
        return std::nullopt;
    }
    const qreal ratio = window->devicePixelRatio();
    const auto scaled = [ratio](int v) { return static_cast<int>(std::lround(v / ratio)); };
    return QMargins(scaled(native->left()), scaled(native->top()), scaled(native->right()),
                    scaled(native->bottom()));
}

bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb") && X11Connection() != nullptr;
}

}  // namespace

bool FramesFromWindowSystem() {
    return OnX11();
}

std::optional<QMargins> WindowSystemFrameBeforeShowing(QWindow* window) {
    return FromNativePixels(
        X11FrameBeforeMapping(X11Connection(), static_cast<xcb_window_t>(window->winId())), window);
}

std::optional<QMargins> WindowSystemFrameOfMappedWindow(QWindow* window) {
    return FromNativePixels(
        X11FrameOfMappedWindow(X11Connection(), static_cast<xcb_window_t>(window->winId())),
        window);
}

void MakeDialogOf(QWidget* dialog, QWidget* owner) {
    // Under X11 a dialog of the main window (WM_TRANSIENT_FOR), not of the whole program: the
    // window manager keeps it over the main window and minimises and restores the two together.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && owner != nullptr &&
        owner->windowHandle() != nullptr) {
        dialog->winId();
        dialog->windowHandle()->setTransientParent(owner->windowHandle());
    }
}

}  // namespace vetrel::platform
