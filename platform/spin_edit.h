// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractSpinBox>
#include <QString>

#include <functional>

namespace vetrel::platform {

// The spin edit of the form library, built on QAbstractSpinBox directly (QSpinBox would clamp
// while typing):
// - value(): the text read as a whole number: optional leading blanks, an optional '+' or '-',
//   then one or more decimal digits and nothing else, within the 32-bit range ("+5" is 5, " -3"
//   is -3); minValue() when the text is no such number ("", "-", "--1", "1.", "1,5", "5 ").
//   Never clamped when read;
// - typing accepts digits, '+', '-' and the locale's decimal separator (QLocale()) up to
//   maxLength() characters (0: no limit), besides the editing keys; other characters (blanks
//   included) and Enter are refused with a beep. PageUp and PageDown do nothing, the mouse
//   wheel does not step. Nothing is clamped while typing; pasted text must consist of those
//   characters and blanks;
// - when the focus passes to another control of the window, a number outside [minValue,
//   maxValue] is replaced by the nearest limit; a text that is no number stays as it is. The
//   window losing activation (another window, a modal box, a menu) is no such focus change,
//   nor is the keyboard passing to the menu bar (a lone Alt): the number is replaced only if
//   the focus goes on from the menu bar to another control, not when it comes back;
// - the arrows (the buttons, repeating while held, and the Up and Down keys) set the value to
//   value() + increment() per step, always clamped to the range, so a step from a number
//   outside the range lands on the nearest limit. They are never greyed at the limits;
// - with editorEnabled off nothing can be typed, deleted, pasted or cut (typing, Backspace and
//   Delete beep); the text looks as usual and the arrows work;
// - changed() is emitted on every change of the text, typed, pasted, stepped or set, and not
//   when the text that is already there is set again;
// - ctl3D off: a flat frame, a 1-pixel line in the window-text colour around the control,
//   instead of the style's 3D frame;
// - the size is the one it is given: sizeHint() is the current size once the control has been
//   resized (by the layout's geometry), so it never asks for more.
// Starts as the form library's spin edit: range 0..100, text "0", increment 1, no length limit,
// editor enabled, 3D frame.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(int increment READ increment WRITE setIncrement)
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(bool editorEnabled READ editorEnabled WRITE setEditorEnabled)
    Q_PROPERTY(bool ctl3D READ ctl3D WRITE setCtl3D)

public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int minValue() const { return minValue_; }
    void setMinValue(int v);
    int maxValue() const { return maxValue_; }
    void setMaxValue(int v);
    int value() const;
    void setValue(int v);  // sets the text to the number, unclamped
    int increment() const { return increment_; }
    void setIncrement(int v) { increment_ = v; }
    // The longest text that can be typed; 0 means no limit. Qt's line edit cannot hold a
    // longer text: a text set by the program is cut to this length as well.
    int maxLength() const { return maxLength_; }
    void setMaxLength(int n);
    bool editorEnabled() const { return editorEnabled_; }
    void setEditorEnabled(bool on);
    bool ctl3D() const { return ctl3D_; }
    void setCtl3D(bool on);

    QString text() const;
    void setText(const QString& text);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changed();

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    // The standard menu of a spin box; in the browser opened without the nested event loop that
    // Qt's own (QMenu::exec) would spin and that the browser cannot run (spin_edit_menu_*.cpp).
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int clamped(long long v) const;
    void clampTyped();
    void onFocusChanged(QWidget* now);
    void placeEditor();
    void onTextChanged(const QString& text);

    int minValue_ = 0;
    int maxValue_ = 100;
    int increment_ = 1;
    int maxLength_ = 0;
    bool editorEnabled_ = true;
    bool ctl3D_ = true;
    QString lastText_;
    // Set while the keyboard is on the menu bar, having come from this control.
    QMetaObject::Connection awaitingFocus_;
};

// The sound of a refused key. Tests install a counter; an empty function restores
// QApplication::beep.
void SetBeeper(std::function<void()> beeper);

}  // namespace vetrel::platform
