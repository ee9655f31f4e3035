// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <iterator>

#include "platform/fonts.h"

namespace vetrel::platform {

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(LendingFontOf(parent)) {
    EndFontLoan();
}

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 10);
    setValue(0);
    setSingleStep(1);
    setPageStep(2);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    setFocusPolicy(Qt::StrongFocus);
}

void TTrackBar::keyPressEvent(QKeyEvent* event) {
    // The arrows move by one step (left and up toward the minimum), the page keys by a page,
    // Home and End to the ends; every other key is the slider's own.
    struct KeyAction {
        int key;
        SliderAction action;
    };
    static constexpr KeyAction kKeys[] = {
        {Qt::Key_Left, SliderSingleStepSub},  {Qt::Key_Up, SliderSingleStepSub},
        {Qt::Key_Right, SliderSingleStepAdd}, {Qt::Key_Down, SliderSingleStepAdd},
        {Qt::Key_PageUp, SliderPageStepSub},  {Qt::Key_PageDown, SliderPageStepAdd},
        {Qt::Key_Home, SliderToMinimum},      {Qt::Key_End, SliderToMaximum},
    };
    const auto found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                    [event](const KeyAction& k) { return k.key == event->key(); });
    if (found == std::end(kKeys)) {
        QSlider::keyPressEvent(event);
        return;
    }
    triggerAction(found->action);
    event->accept();
}

TShape::TShape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TShape::setPenWidth(int w) {
    penWidth_ = std::max(1, w);
    update();
}

void TShape::setBrushColor(const QColor& c) {
    brush_ = c;
    update();
}

void TShape::setPenColor(const QColor& c) {
    pen_ = c;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), pen_);
    const QRect inside = rect().adjusted(penWidth_, penWidth_, -penWidth_, -penWidth_);
    if (inside.isValid()) {
        painter.fillRect(inside, brush_.isValid() ? brush_ : palette().color(QPalette::Button));
    }
}

TBevel::TBevel(QWidget* parent) : QWidget(parent) {}

void TBevel::setShape(Shape s) {
    shape_ = s;
    update();
}

namespace {

// The outline of the rectangle whose corners are (left, top) and (right, bottom), inclusive.
void Outline(QPainter& painter, int left, int top, int right, int bottom, const QColor& c) {
    if (right < left || bottom < top) {
        return;
    }
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    painter.fillRect(left, top, w, 1, c);
    painter.fillRect(left, bottom, w, 1, c);
    painter.fillRect(left, top, 1, h, c);
    painter.fillRect(right, top, 1, h, c);
}

}  // namespace

void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    const int w = width();
    const int h = height();
    if (shape_ == bottomLine) {
        painter.fillRect(0, h - 2, w, 1, shadow);
        painter.fillRect(0, h - 1, w, 1, highlight);
    } else {
        Outline(painter, 1, 1, w - 1, h - 1, highlight);
        Outline(painter, 0, 0, w - 2, h - 2, shadow);
    }
}

}  // namespace vetrel::platform
