#pragma once

#include <QFrame>
#include <QSlider>
#include <QWidget>

#include "platform/color.h"

namespace vetrel::platform {

// The track bar as the layouts describe it: horizontal, a tick at every position below the bar,
// PageUp/PageDown moving by the page size, mouse and arrow keys moving the thumb.
class TTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget* parent = nullptr);
};

// A rectangle shape: filled with the brush colour, outlined with a pen of the given width whose
// outline lies inside the control.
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

// The bevel: an etched line along the bottom edge (bottomLine) or an etched, lowered frame
// (frame). Etched means a shadow-coloured line with a highlight-coloured one a pixel below and
// to the right.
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
