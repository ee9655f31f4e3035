#pragma once

#include <QAbstractSpinBox>
#include <QString>

namespace vetrel::platform {

// The spin edit of the form library:
// - value(): the text read as a whole number (optional leading blanks and sign, decimal digits);
//   minValue() when the text is no such number. Never clamped when read;
// - typing accepts digits, '+', '-' and the locale's decimal separator up to maxLength()
//   characters, besides the editing keys; other characters and Enter are refused with a beep.
//   No clamping while typing;
// - when the focus leaves, a value outside [minValue, maxValue] is replaced by the nearest limit;
// - the arrows (buttons with auto-repeat, the Up and Down keys) step by increment() and always
//   clamp to the range;
// - with editorEnabled off nothing can be typed, pasted or cut: only the arrows change it;
// - changed() is emitted on every change of the text, typed or stepped, and not when the text
//   that is already there is set again.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(int increment READ increment WRITE setIncrement)
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(bool editorEnabled READ editorEnabled WRITE setEditorEnabled)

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
    int maxLength() const;
    void setMaxLength(int n);
    bool editorEnabled() const { return editorEnabled_; }
    void setEditorEnabled(bool on);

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

private:
    int minValue_ = 0;
    int maxValue_ = 100;
    int increment_ = 1;
    bool editorEnabled_ = true;
};

}  // namespace vetrel::platform
