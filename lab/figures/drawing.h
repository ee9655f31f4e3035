// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>

class QPainter;

namespace vetrel::lab {

// The picture formats vetrel-lab writes.
enum class PictureFormat { Png, Svg, Pdf };

// The format named by the file's suffix (.png, .svg or .pdf in any case, of those `allowed`);
// throws UsageError naming the option and the formats otherwise.
PictureFormat PictureFormatOf(const QString& option, const QString& path,
                              const QVector<PictureFormat>& allowed);

enum class Align { Left, Centre, Right };
// Dotted: the bench's dotted pen, one dot and one gap of `width` each.
enum class Stroke { Solid, Dashed, Dotted };

// What every picture is drawn with, the same calls for every format: coordinates in the
// picture's own units (pixels of its nominal size), text anchored at its baseline.
class Painter {
public:
    virtual ~Painter() = default;
    virtual void Line(QPointF a, QPointF b, const QColor& color, double width,
                      Stroke stroke = Stroke::Solid) = 0;
    virtual void Polyline(const QVector<QPointF>& points, const QColor& color, double width,
                          Stroke stroke = Stroke::Solid) = 0;
    virtual void Dot(QPointF centre, double radius, const QColor& color) = 0;
    virtual void Fill(const QRectF& rect, const QColor& color) = 0;
    virtual void Text(QPointF anchor, const QString& text, Align align, double pixelSize,
                      bool bold = false, bool vertical = false) = 0;
    // The advance of `text` at the size, for laying out.
    virtual double TextWidth(const QString& text, double pixelSize, bool bold = false) = 0;
};

// Draws a picture of the nominal `size` with `draw`, in `format`. A PNG is `scale` times the
// nominal size in pixels; an SVG keeps the nominal size as its user units; a PDF page is the
// nominal size in points. Text needs a QGuiApplication (for its fonts) for PNG and PDF.
QByteArray RenderPicture(PictureFormat format, QSize size, double scale,
                         const std::function<void(Painter&)>& draw);
QImage RenderImage(QSize size, double scale, const std::function<void(Painter&)>& draw);

// Draws with `draw` on a painter already open on its device (a page of a document), in the
// painter's transform as it stands: a figure placed and scaled on a page, drawn as vectors.
void DrawOn(QPainter& painter, const std::function<void(Painter&)>& draw);

}  // namespace vetrel::lab
