// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <QSlider>
#include <QWidget>

namespace vetrel::platform {

// The track bar as the layouts describe it: horizontal, a tick at every position below the bar
// (tickInterval 1, TicksBelow), the thumb moved by the mouse and the keyboard. Starts as the
// form library's track bar does: range 0..10, position 0, page size 2, line size 1; the layout
// then sets minimum, maximum, value (the position) and pageStep. Keys move it the way the
// form library's track bar moves: Left and Up one line towards the minimum, Right and Down one
// line towards the maximum, PageUp a page towards the minimum, PageDown a page towards the
// maximum, Home to the minimum, End to the maximum. Takes the focus by Tab and by a click.
class TTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The memo: Qt's plain text edit, made in its parent's font from the start (LendingFontOf,
// fonts.h). The layout sets the rest.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);
};

// A rectangle shape: filled with the brush colour, outlined with a pen of penWidth pixels
// (at least 1) whose outline lies inside the control: the outermost penWidth rows and columns
// on every side are the pen colour, everything inside them the brush colour. The brush colour
// left unset (an invalid QColor, the default) is the palette's button face (QPalette::Button),
// the colour of the window behind. The pen colour starts black.
class TShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int penWidth READ penWidth WRITE setPenWidth)
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)
    Q_PROPERTY(QColor penColor READ penColor WRITE setPenColor)
public:
    explicit TShape(QWidget* parent = nullptr);
    int penWidth() const { return penWidth_; }
    void setPenWidth(int w);
    QColor brushColor() const { return brush_; }
    void setBrushColor(const QColor& c);
    QColor penColor() const { return pen_; }
    void setPenColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int penWidth_ = 1;
    QColor brush_;
    QColor pen_{Qt::black};
};

// The lowered bevel, drawn over what lies beneath (it paints only its lines):
// - bottomLine: an etched line along the bottom edge: the row height-2 in the shadow colour,
//   the row height-1 in the highlight colour, each the full width;
// - frame: an etched frame: a shadow-coloured outline of the rectangle (0, 0)..(width-2,
//   height-2) over a highlight-coloured one of (1, 1)..(width-1, height-1), corners included,
//   so the highlight shows one pixel below and to the right of the shadow.
// The shadow colour is the palette's QPalette::Dark (the button shadow; QPalette::Shadow is the
// darker 3D shadow), the highlight colour QPalette::Light (the button highlight), as Qt's own
// etched frames use them.
class TBevel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(Shape shape READ shape WRITE setShape)
public:
    enum Shape { bottomLine, frame };
    Q_ENUM(Shape)
    explicit TBevel(QWidget* parent = nullptr);
    Shape shape() const { return shape_; }
    void setShape(Shape s);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape shape_ = frame;
};

}  // namespace vetrel::platform
