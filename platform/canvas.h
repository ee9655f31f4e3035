// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPoint>

#include <cstdint>
#include <functional>

#include "platform/color.h"

namespace vetrel::platform {

class TBitmap;

enum class TPenStyle { psSolid, psDot };

// Drawing on a bitmap with the form library's rules, rasterised here (never by QPainter):
// - FillRect fills [left, right) x [top, bottom) with the brush colour, clipped to the bitmap;
// - LineTo draws from the pen position to (x, y) leaving out the end point, which becomes the
//   new pen position; lines are clipped to the bitmap and stay exact for any 32-bit end points;
// - a line's pixels are those of Bresenham's line, an exact half step rounding toward the start;
// - a dotted pen lights every other pixel of a line, starting with the line's first pixel (counted
//   from its start even where that is clipped away), and paints the gaps in the brush colour;
// - Draw copies a bitmap with its top-left at (x, y), cut at the edges.
// The drawing calls keep the form library's names (FillRect, MoveTo, LineTo, Draw, and the
// bitmap's LoadFromFile); the pen and brush settings and the other helpers follow Qt's style
// (penColor, setPenColor, penPos), as in the rest of the platform layer.
// Every operation that paints a pixel then calls the change callback, so a control showing the
// bitmap can repaint. The canvas draws into the QImage it was given, which must outlive it.
class TCanvas {
public:
    explicit TCanvas(QImage* target);

    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    TColor brushColor() const { return brushColor_; }
    void setBrushColor(TColor c) { brushColor_ = c; }
    TColor penColor() const { return penColor_; }
    void setPenColor(TColor c) { penColor_ = c; }
    void setPenStyle(TPenStyle s) { penStyle_ = s; }
    QPoint penPos() const { return penPos_; }

    void FillRect(int left, int top, int right, int bottom);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Draw(int x, int y, const TBitmap& bitmap);

private:
    void changed();
    // Draws the clipped line and tells whether any pixel was painted.
    bool drawLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);

    QImage* target_;
    std::function<void()> onChange_;
    TColor brushColor_ = clWhite;
    TColor penColor_ = clBlack;
    TPenStyle penStyle_ = TPenStyle::psSolid;
    QPoint penPos_{0, 0};
};

}  // namespace vetrel::platform
