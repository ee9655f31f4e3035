// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBitmap>
#include <QImage>
#include <QRgb>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace vetrel::platform {

// Where the edge before logical coordinate u falls on a screen of scale s, in device pixels: the
// nearest device pixel edge to u * s, halves upwards, which is how Qt rounds a control's position
// to device pixels. Exact for the usual factors (1.25, 1.5, 2).
int deviceEdge(int u, double s);

// The picture control. It has no picture until its canvas is first used (or a picture is set):
// until then it paints nothing and what lies beneath shows through (it never fills its
// background). The first use of canvas() gives it a white bitmap of the control's own size at
// that moment; the canvas reference stays valid for the control's life. The picture is shown
// unscaled at the top-left corner. With `transparent` on, pixels of the colour of the picture's
// bottom-left pixel are not painted. The hint is the widget's tool tip (QWidget::toolTip), the
// hand cursor the widget's cursor property; a press and release of the left button inside is a
// click (a double click is one click).
//
// On a scaled screen every picture pixel becomes a solid block of device pixels of its own
// colour, never smoothed, and the blocks of all picture controls follow one grid: the pixel at
// logical column x of the paint device (the window, on screen) covers device columns
// deviceEdge(x, s) .. deviceEdge(x + 1, s) - 1, rows likewise. So a button lying over a box of
// the diagram covers exactly the box's device pixels, and a picture starts on the device pixel
// where Qt starts its control.
//
// Drawing on the canvas only marks the control for repainting (one update() per burst of
// drawing); the cut-out picture for `transparent` is rebuilt at the next paint, not per drawing.
//
// A picture given to a transparent control by setPicture is held only as its cut-out, in 8 bits
// a pixel where it has at most 255 other colours, or, where it has at most kMaskColours, as one
// bitmap of 1 bit a pixel for each of them, painted in its colour (the diagram, black and orange:
// 26 kB in all, where the 8-bit cut-out took 101 kB and a 32-bit picture beside it 404 kB more;
// and a solid colour's bitmap is painted without the worker threads Qt's painter may wake for an
// 8-bit picture's rows): the cut-out, with the transparent colour kept beside it, is the whole
// picture. The 32-bit picture is made again from it, pixel for pixel as it was given, the first
// time it is asked for: by picture(), canvas() or the control made opaque.
class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool transparent READ transparent WRITE setTransparent)

public:
    // The most colours (besides the transparent one) a picture held as its cut-out may have to be
    // held as bitmaps, 1 bit a pixel each, rather than 8 bits a pixel.
    static constexpr int kMaskColours = 4;

    explicit TImage(QWidget* parent = nullptr);

    TCanvas& canvas();
    bool hasPicture() const { return hasPicture_; }
    const TBitmap& picture() const;
    // The picture's size, without making its 32-bit picture; empty without a picture.
    QSize pictureSize() const;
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
    // Makes picture_ again from the cut-out it is held as (heldAsCutOut_).
    void restorePicture() const;

    mutable TBitmap picture_;  // empty while heldAsCutOut_
    bool hasPicture_ = false;
    bool transparent_ = false;
    bool pressed_ = false;
    bool updatePending_ = false;

    // The picture as painted at scale 1, and as painted at `scale` with the control's top-left
    // corner at logical `origin` on the paint device; both are rebuilt only after a change.
    const QImage& shownPicture();
    const QImage& enlargedPicture(double scale, QPoint origin);

    // The picture as painted at scale 1 with the transparent colour cut out: 8 bits a pixel
    // where it has at most 255 other colours, else 32.
    // Mutable, as the picture: restorePicture() turns a cut-out held as masks into this one.
    mutable QImage shown_;
    bool shownStale_ = true;
    // The picture is held as its cut-out alone, of transparent colour cutKey_: shown_, an 8-bit
    // cut-out, or, where masks_ is not empty, masks_ (shown_ then null).
    mutable bool heldAsCutOut_ = false;
    // A colour of the cut-out and the bitmap of its pixels (set bits).
    struct ColourMask {
        QRgb colour;
        QBitmap pixels;
    };
    mutable std::vector<ColourMask> masks_;
    // The 8-bit cut-out the masks hold: index 0 transparent, then their colours in turn.
    QImage maskedCutOut() const;
    std::uint32_t cutKey_ = 0;
    QImage enlarged_;  // device pixels; the scale and the origin decide where block edges fall
    bool enlargedStale_ = true;
    double enlargedScale_ = 0;
    QPoint enlargedOrigin_;
};

}  // namespace vetrel::platform
