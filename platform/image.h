#pragma once

#include <QImage>
#include <QWidget>

#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace vetrel::platform {

// The picture control. It has no picture until its canvas is first used (or a picture is set):
// until then it paints nothing and what lies beneath shows through (it never fills its
// background). The first use of canvas() gives it a white bitmap of the control's own size at
// that moment; the canvas reference stays valid for the control's life. The picture is shown
// unscaled at the top-left corner; on a scaled screen it is enlarged by nearest neighbour, never
// smoothed. With `transparent` on, pixels of the colour of the picture's bottom-left pixel are
// not painted. The hint is the widget's tool tip (QWidget::toolTip), the hand cursor the widget's
// cursor property; a press and release of the left button inside is a click (a double click is one
// click).
//
// Drawing on the canvas only marks the control for repainting (one update() per burst of
// drawing); the cut-out picture for `transparent` is rebuilt at the next paint, not per drawing.
class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool transparent READ transparent WRITE setTransparent)

public:
    explicit TImage(QWidget* parent = nullptr);

    TCanvas& canvas();
    bool hasPicture() const { return hasPicture_; }
    const TBitmap& picture() const { return picture_; }
    // Replaces the picture by `image` at the image's own size (the control's size is unchanged).
    void setPicture(const QImage& image);

    bool transparent() const { return transparent_; }
    void setTransparent(bool on);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void pictureChanged();

    TBitmap picture_;
    bool hasPicture_ = false;
    bool transparent_ = false;
    bool pressed_ = false;
    bool updatePending_ = false;
    QImage shown_;  // the picture as painted, with the transparent colour cut out
    bool shownStale_ = true;
};

}  // namespace vetrel::platform
