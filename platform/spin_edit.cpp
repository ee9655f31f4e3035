// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/spin_edit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>

#include <climits>

#include "platform/fonts.h"

namespace vetrel::platform {

namespace {

std::function<void()>& Beeper() {
    static std::function<void()> beeper;
    return beeper;
}

void Beep() {
    if (Beeper()) {
        Beeper()();
    } else {
        QApplication::beep();
    }
}

// Leading blanks, an optional sign, one or more decimal digits, nothing after them; the result
// must fit a 32-bit integer.
bool ParseInteger(const QString& text, int* result) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n) {
        return false;
    }
    long long magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return false;
        }
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > -(long long)INT_MIN) {
            return false;
        }
    }
    const long long v = negative ? -magnitude : magnitude;
    if (v > INT_MAX) {
        return false;
    }
    *result = int(v);
    return true;
}

bool IsDecimalSeparator(const QString& s) {
    return s == QLocale().decimalPoint();
}

// The characters that may be typed.
bool IsAccepted(const QString& s) {
    if (s.size() == 1) {
        const char16_t c = s[0].unicode();
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-') {
            return true;
        }
    }
    return IsDecimalSeparator(s);
}

}  // namespace

void SetBeeper(std::function<void()> beeper) {
    Beeper() = std::move(beeper);
}

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(LendingFontOf(parent)) {
    EndFontLoan();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWrapping(false);
    setAccelerated(false);
    setKeyboardTracking(false);
    lineEdit()->setText(QStringLiteral("0"));
    lastText_ = lineEdit()->text();
    connect(lineEdit(), &QLineEdit::textChanged, this, &TSpinEdit::onTextChanged);
    placeEditor();
}

void TSpinEdit::setMinValue(int v) {
    minValue_ = v;
}

void TSpinEdit::setMaxValue(int v) {
    maxValue_ = v;
}

int TSpinEdit::value() const {
    int v = 0;
    return ParseInteger(text(), &v) ? v : minValue_;
}

void TSpinEdit::setValue(int v) {
    setText(QString::number(v));
}

void TSpinEdit::setMaxLength(int n) {
    maxLength_ = n > 0 ? n : 0;
    lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TSpinEdit::setEditorEnabled(bool on) {
    editorEnabled_ = on;
    // Read-only refuses typing, pasting, cutting, undo and drops; unlike a disabled editor it
    // keeps the text's colour and lets the arrows work.
    lineEdit()->setReadOnly(!on);
}

void TSpinEdit::setCtl3D(bool on) {
    ctl3D_ = on;
    setFrame(on);
    placeEditor();
    update();
}

QString TSpinEdit::text() const {
    return lineEdit()->text();
}

void TSpinEdit::setText(const QString& text) {
    lineEdit()->setText(text);
}

int TSpinEdit::clamped(long long v) const {
    if (v < minValue_) {
        return minValue_;
    }
    if (v > maxValue_) {
        return maxValue_;
    }
    return int(v);
}

void TSpinEdit::stepBy(int steps) {
    // 64-bit sum: a typed value near the 32-bit limits must not overflow before it is clamped.
    setValue(clamped((long long)value() + (long long)steps * increment_));
    selectAll();
}

QValidator::State TSpinEdit::validate(QString& input, int&) const {
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QString c(input[i]);
        if (!IsAccepted(c) && c != QLatin1String(" ")) {
            return QValidator::Invalid;
        }
    }
    return QValidator::Acceptable;
}

QSize TSpinEdit::sizeHint() const {
    if (testAttribute(Qt::WA_Resized)) {
        return size();
    }
    // Room for the longest text that can be typed (six digits without a limit), the arrows
    // and the frame; small, as the form library's control is sized by its layout.
    const QFontMetrics fm(font());
    const int digits = maxLength_ > 0 && maxLength_ < 6 ? maxLength_ : 6;
    const int buttons = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return QSize(fm.horizontalAdvance(QString(digits, u'0')) + buttons + 8, fm.height() + 6);
}

QSize TSpinEdit::minimumSizeHint() const {
    return sizeHint();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        return;  // the window was left, not the control
    }
    if (event->reason() == Qt::MenuBarFocusReason ||
        qobject_cast<QMenuBar*>(QApplication::focusWidget()) != nullptr) {
        // Alt only highlights the menu bar; the control is left once the focus goes on from
        // there to another control of the window.
        if (!awaitingFocus_) {
            awaitingFocus_ = connect(qApp, &QApplication::focusChanged, this,
                                     [this](QWidget*, QWidget* now) { onFocusChanged(now); });
        }
        return;
    }
    clampTyped();
}

void TSpinEdit::onFocusChanged(QWidget* now) {
    // No focus (the program's windows inactive), the menu bar or its menus, or another window:
    // the keyboard has not come to another control of this window yet.
    if (now == nullptr || qobject_cast<QMenuBar*>(now) != nullptr ||
        qobject_cast<QMenu*>(now) != nullptr || (now != this && now->window() != window())) {
        return;
    }
    disconnect(awaitingFocus_);
    awaitingFocus_ = {};
    if (now != this) {
        clampTyped();
    }
}

void TSpinEdit::clampTyped() {
    int v = 0;
    if (ParseInteger(text(), &v) && clamped(v) != v) {
        setValue(clamped(v));
    }
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
            Beep();
            event->accept();
            return;
        case Qt::Key_Up:
            stepBy(1);
            event->accept();
            return;
        case Qt::Key_Down:
            stepBy(-1);
            event->accept();
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            event->ignore();
            return;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            if (!editorEnabled_) {
                Beep();
                event->accept();
                return;
            }
            break;
        default:
            break;
    }
    const QString typed = event->text();
    const bool shortcut =
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    if (!shortcut && !typed.isEmpty() && typed[0].unicode() >= 0x20 && typed[0] != QChar(0x7F)) {
        if (!editorEnabled_ || !IsAccepted(typed)) {
            Beep();
            event->accept();
            return;
        }
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TSpinEdit::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void TSpinEdit::paintEvent(QPaintEvent* event) {
    QAbstractSpinBox::paintEvent(event);
    if (!ctl3D_) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
    QAbstractSpinBox::resizeEvent(event);
    placeEditor();
}

void TSpinEdit::changeEvent(QEvent* event) {
    QAbstractSpinBox::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        placeEditor();
    }
}

bool TSpinEdit::event(QEvent* event) {
    const bool handled = QAbstractSpinBox::event(event);
    if (event->type() == QEvent::LayoutDirectionChange ||
        event->type() == QEvent::ApplicationLayoutDirectionChange) {
        placeEditor();
    }
    return handled;
}

void TSpinEdit::placeEditor() {
    // The base class puts the editor on the style's edit field; the flat frame's line around
    // the control must stay visible, so the editor keeps off it.
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    QRect field =
        style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, this);
    if (!ctl3D_) {
        field = field.intersected(rect().adjusted(1, 1, -1, -1));
    }
    lineEdit()->setGeometry(field);
}

void TSpinEdit::onTextChanged(const QString& text) {
    if (text != lastText_) {
        lastText_ = text;
        emit changed();
    }
}

}  // namespace vetrel::platform
