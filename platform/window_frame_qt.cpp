// SPDX-License-Identifier: GPL-3.0-or-later
// Frames and owners of windows on Windows and in the browser: Qt knows the frame as soon as the
// native window exists, and a window's owner needs nothing of the program (system.h,
// window_frame.h).
#include <QWidget>
#include <QWindow>

#include "platform/system.h"
#include "platform/window_frame.h"

namespace vetrel::platform {

bool FramesFromWindowSystem() {
    return false;
}

std::optional<QMargins> WindowSystemFrameBeforeShowing(QWindow* /*window*/) {
    return std::nullopt;
}

std::optional<QMargins> WindowSystemFrameOfMappedWindow(QWindow* /*window*/) {
    return std::nullopt;
}

void MakeDialogOf(QWidget* /*dialog*/, QWidget* /*owner*/) {}

}  // namespace vetrel::platform
