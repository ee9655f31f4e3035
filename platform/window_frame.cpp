// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_frame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include <utility>

#include "platform/system.h"

namespace vetrel::platform {

namespace {

QMargins FrameOfMappedWindow(QWindow* window) {
    if (FramesFromWindowSystem()) {
        return WindowSystemFrameOfMappedWindow(window).value_or(window->frameMargins());
    }
    return window->frameMargins();
}

// Gives the window the client rectangle that leaves `outer` to it and the frame. Qt knows the
// frame of an unmapped window only where the platform does, so the client rectangle is set
// rather than the frame position.
void SetOuterGeometry(QWidget* window, const QRect& outer, const QMargins& frame) {
    const QRect client = outer.marginsRemoved(frame);
    window->setGeometry(QRect(client.topLeft(), client.size().expandedTo(QSize(0, 0))));
}

// Arranges the window again at its first exposure if its frame then differs from the one it was
// arranged for, then removes itself.
class FrameCorrection : public QObject {
public:
    FrameCorrection(QWidget* window, std::optional<QMargins> expected,
                    std::function<QRect(const QMargins&)> outer)
        : QObject(window), window_(window), expected_(expected), outer_(std::move(outer)) {
        window->windowHandle()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && window_->windowHandle() == watched &&
            window_->windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            const QMargins actual = FrameOfMappedWindow(window_->windowHandle());
            if (!expected_ || actual != *expected_) {
                SetOuterGeometry(window_, outer_(actual), actual);
            }
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
    std::optional<QMargins> expected_;
    std::function<QRect(const QMargins&)> outer_;
};

}  // namespace

QMargins FrameOnScreen(QWidget* window) {
    QWindow* handle = window->windowHandle();
    return handle != nullptr ? FrameOfMappedWindow(handle) : QMargins();
}

std::optional<QMargins> FrameBeforeShowing(QWidget* window) {
    window->winId();  // the native window, with the flags that decide its frame
    QWindow* handle = window->windowHandle();
    if (handle == nullptr) {
        return std::nullopt;
    }
    if (FramesFromWindowSystem()) {
        return WindowSystemFrameBeforeShowing(handle);
    }
    // Elsewhere (Windows, the offscreen platform) the frame follows from the window's style as
    // soon as the native window exists.
    return handle->frameMargins();
}

void ArrangeByFrame(QWidget* window, const std::function<QRect(const QMargins& frame)>& outer) {
    const std::optional<QMargins> expected = FrameBeforeShowing(window);
    const QMargins frame = expected.value_or(QMargins());
    SetOuterGeometry(window, outer(frame), frame);
    if (window->windowHandle() != nullptr) {
        new FrameCorrection(window, expected, outer);
    }
}

}  // namespace vetrel::platform
