#pragma once

#include <QImage>
#include <QWidget>

#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace vetrel::platform {

// The picture control. It has no picture until its canvas is first used (or a picture is set):
// until then it paints nothing and what lies beneath shows through. The first use of canvas()
// gives it a white bitmap of the control's own size. The picture is shown unscaled at the
// top-left corner; on a scaled screen it is enlarged by nearest neighbour, never smoothed.
// With `transparent` on, pixels of the colour of the picture's bottom-left pixel are not painted.
// The hint is the widget's tool tip; a press and release of the left button inside is a click.
class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool transparent READ transparent WRITE setTransparent)

public:
    explicit TImage(QWidget* parent = nullptr);

    TCanvas& canvas();
    bool hasPicture() const { return !picture_.isEmpty(); }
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

private:
    void pictureChanged();

    TBitmap picture_;
    bool transparent_ = false;
    bool pressed_ = false;
    QImage shown_;  // the picture as painted, with the transparent colour cut out
    bool shownStale_ = true;
};

}  // namespace vetrel::platform
