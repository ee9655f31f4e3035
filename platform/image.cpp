#include "platform/image.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstdint>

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
    // update() is cheap but still called per drawing; a redraw of the oscilloscope makes hundreds
    // of them, so only the first since the last paint asks for one. If the widget is hidden the
    // request is dropped, and the paint that comes when it is shown clears the flag.
    if (!updatePending_) {
        updatePending_ = true;
        update();
    }
}

void TImage::paintEvent(QPaintEvent*) {
    updatePending_ = false;
    if (!hasPicture_ || picture_.isEmpty()) {
        return;
    }
    const QImage& source = picture_.image();
    QPainter painter(this);
    // On a scaled screen every picture pixel becomes a block of equal device pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!transparent_) {
        painter.drawImage(QPoint(0, 0), source);
        return;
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
    painter.drawImage(QPoint(0, 0), shown_);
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
