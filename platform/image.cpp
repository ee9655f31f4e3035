// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/image.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vetrel::platform {

TImage::TImage(QWidget* parent) : QWidget(parent) {
    // What lies under the control shows wherever it paints nothing.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    picture_.canvas().setOnChange([this] { pictureChanged(); });
}

TCanvas& TImage::canvas() {
    if (!hasPicture_) {
        picture_ = TBitmap(width(), height(), clWhite);
        hasPicture_ = true;
        pictureChanged();
    }
    return picture_.canvas();
}

void TImage::setPicture(const QImage& image) {
    picture_.assign(image);
    hasPicture_ = true;
    pictureChanged();
}

void TImage::setTransparent(bool on) {
    if (transparent_ != on) {
        transparent_ = on;
        pictureChanged();
    }
}

void TImage::pictureChanged() {
    shownStale_ = true;
    enlargedStale_ = true;
    // update() is cheap but still called per drawing; a redraw of the oscilloscope makes hundreds
    // of them, so only the first since the last paint asks for one. If the widget is hidden the
    // request is dropped, and the paint that comes when it is shown clears the flag.
    if (!updatePending_) {
        updatePending_ = true;
        update();
    }
}

int deviceEdge(int u, double s) {
    // The allowance keeps a product that should be an exact half (u * 1.1 = 5.5) from landing
    // just below it.
    return int(std::floor(double(u) * s + 0.5 + 1e-9));
}

const QImage& TImage::shownPicture() {
    const QImage& source = picture_.image();
    if (!transparent_) {
        return source;
    }
    if (shownStale_) {
        const int w = source.width();
        const int h = source.height();
        const std::uint32_t key =
            reinterpret_cast<const std::uint32_t*>(source.constScanLine(h - 1))[0];
        shown_ = QImage(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y) {
            const auto* from = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
            auto* to = reinterpret_cast<std::uint32_t*>(shown_.scanLine(y));
            for (int x = 0; x < w; ++x) {
                to[x] = from[x] == key ? 0u : from[x];
            }
        }
        shownStale_ = false;
    }
    return shown_;
}

const QImage& TImage::enlargedPicture(double scale, QPoint origin) {
    if (!enlargedStale_ && enlargedScale_ == scale && enlargedOrigin_ == origin) {
        return enlarged_;
    }
    const QImage& shown = shownPicture();
    const int w = shown.width();
    const int h = shown.height();
    // Device offsets of every block edge from the picture's first device column and row.
    std::vector<int> columns(std::size_t(w) + 1);
    std::vector<int> rows(std::size_t(h) + 1);
    for (int x = 0; x <= w; ++x) {
        columns[std::size_t(x)] = deviceEdge(origin.x() + x, scale) - deviceEdge(origin.x(), scale);
    }
    for (int y = 0; y <= h; ++y) {
        rows[std::size_t(y)] = deviceEdge(origin.y() + y, scale) - deviceEdge(origin.y(), scale);
    }
    enlarged_ = QImage(columns.back(), rows.back(), shown.format());
    for (int y = 0; y < h; ++y) {
        const int first = rows[std::size_t(y)];
        const int end = rows[std::size_t(y) + 1];
        if (first == end) {
            continue;
        }
        const auto* from = reinterpret_cast<const std::uint32_t*>(shown.constScanLine(y));
        auto* to = reinterpret_cast<std::uint32_t*>(enlarged_.scanLine(first));
        for (int x = 0; x < w; ++x) {
            std::fill(to + columns[std::size_t(x)], to + columns[std::size_t(x) + 1], from[x]);
        }
        for (int row = first + 1; row < end; ++row) {
            std::memcpy(enlarged_.scanLine(row), to, std::size_t(enlarged_.bytesPerLine()));
        }
    }
    enlargedScale_ = scale;
    enlargedOrigin_ = origin;
    enlargedStale_ = false;
    return enlarged_;
}

void TImage::paintEvent(QPaintEvent*) {
    updatePending_ = false;
    if (!hasPicture_ || picture_.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QTransform toDevice = painter.deviceTransform();
    const double scale = toDevice.m11();
    // Unscaled (a screen at scale 1, or a grab at device pixel ratio 1): the picture as it is.
    // A rotated or sheared painter (no window of this program makes one) gets Qt's own drawing.
    if (toDevice.type() != QTransform::TxScale || toDevice.m22() != scale || scale <= 0) {
        painter.drawImage(QPoint(0, 0), shownPicture());
        return;
    }
    // Qt's own enlargement of an image samples it with fixed-point steps whose rounding depends
    // on the control's position, so two controls at the same place on the window could disagree
    // by a device row. The blocks are made here instead, on the paint device's grid, and drawn
    // one device pixel for one.
    const QPoint origin(qRound(toDevice.dx() / scale), qRound(toDevice.dy() / scale));
    const QImage& enlarged = enlargedPicture(scale, origin);
    painter.setWorldTransform(toDevice.inverted());
    painter.drawImage(QPoint(deviceEdge(origin.x(), scale), deviceEdge(origin.y(), scale)),
                      enlarged);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
    }
    event->accept();
}

// The second press of a double click is no new click: a double click makes one click, as with
// the form library's controls.
void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    pressed_ = false;
    event->accept();
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const bool click = pressed_ && rect().contains(event->position().toPoint());
        pressed_ = false;
        if (click) {
            emit clicked();
        }
    }
    event->accept();
}

}  // namespace vetrel::platform
