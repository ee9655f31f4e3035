// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>

#include <functional>
#include <optional>

class QWidget;

namespace vetrel::platform {

// The frame (title bar and borders, pixels on each side) that the window system puts around the
// top-level widget `window` once it is shown. Creates the native window if it does not exist
// yet. Under a window manager on X11 the frame is otherwise known only after mapping, so the
// manager is asked for it in advance (_NET_REQUEST_FRAME_EXTENTS, answered within a fraction of
// a second); an X server without a window manager frames nothing. Empty when the frame cannot
// be known before the window is shown (a manager that does not answer such a request).
std::optional<QMargins> FrameBeforeShowing(QWidget* window);

// The frame around the top-level widget `window` while it is on screen, as the window system has
// it (under X11 measured on the server, whether the window manager announces it or not).
QMargins FrameOnScreen(QWidget* window);

// Places and sizes a top-level window that has not been shown yet by its outer rectangle, before
// it first appears: `outer` gives that rectangle (frame included) for a frame, and is called at
// once with the frame the window will get (FrameBeforeShowing, or none when it is not known),
// then once more when the window is first exposed if the frame it then has is another. So the
// window appears where it belongs, and only a window manager that keeps its frame to itself
// until mapping makes it move once. The client area becomes `outer` less the frame.
void ArrangeByFrame(QWidget* window, const std::function<QRect(const QMargins& frame)>& outer);

// Makes the top-level `dialog` a dialog of the window `owner` for the window manager (under X11
// WM_TRANSIENT_FOR: the manager keeps it over its owner and minimises and restores the two
// together); nothing where the system needs no such hint or `owner` has no native window yet.
void MakeDialogOf(QWidget* dialog, QWidget* owner);

}  // namespace vetrel::platform
