// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/figures/drawing.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <stdexcept>

#include "lab/common/error.h"
#include "lab/common/pdf.h"
#include "lab/common/png.h"
#include "platform/text_fonts.h"

namespace vetrel::lab {

namespace {

const QColor kInk(0, 0, 0);

QString Number(double v) {
    return QString::number(v, 'f', 2);  // always with a point: SVG syntax
}

QString ColorText(const QColor& c) {
    return c.name(QColor::HexRgb);
}

QString Escaped(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return out;
}

QFont PictureFont(double pixelSize, bool bold) {
    QFont font = platform::FigureFont();
    font.setPixelSize(int(pixelSize));
    font.setBold(bold);
    return font;
}

// The dash pattern of the dashed lines, in the picture's units.
constexpr double kDash = 6;
constexpr double kGap = 4;

class SvgPainter : public Painter {
public:
    void Line(QPointF a, QPointF b, const QColor& color, double width, Stroke stroke) override {
        body_ += QStringLiteral(
                     "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" "
                     "stroke-width=\"%6\"%7/>\n")
                     .arg(Number(a.x()), Number(a.y()), Number(b.x()), Number(b.y()),
                          ColorText(color), Number(width), Dashes(stroke, width));
    }
    void Polyline(const QVector<QPointF>& points, const QColor& color, double width,
                  Stroke stroke) override {
        QStringList coordinates;
        for (const QPointF& p : points) {
            coordinates << Number(p.x()) + QLatin1Char(',') + Number(p.y());
        }
        body_ += QStringLiteral(
                     "<polyline points=\"%1\" fill=\"none\" stroke=\"%2\" "
                     "stroke-width=\"%3\" stroke-linejoin=\"round\"%4/>\n")
                     .arg(coordinates.join(QLatin1Char(' ')), ColorText(color), Number(width),
                          Dashes(stroke, width));
    }
    void Dot(QPointF centre, double radius, const QColor& color) override {
        body_ += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
                     .arg(Number(centre.x()), Number(centre.y()), Number(radius), ColorText(color));
    }
    void Fill(const QRectF& rect, const QColor& color) override {
        body_ +=
            QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                .arg(Number(rect.x()), Number(rect.y()), Number(rect.width()),
                     Number(rect.height()), ColorText(color));
    }
    void Text(QPointF anchor, const QString& text, Align align, double pixelSize, bool bold,
              bool vertical) override {
        const char* anchorName = align == Align::Left     ? "start"
                                 : align == Align::Centre ? "middle"
                                                          : "end";
        // A vertical text is turned about its anchor, written as a translation and a turn,
        // which every renderer reads.
        QString attributes =
            vertical
                ? QStringLiteral("x=\"0\" y=\"0\" transform=\"translate(%1 %2) rotate(-90)\"")
                      .arg(Number(anchor.x()), Number(anchor.y()))
                : QStringLiteral("x=\"%1\" y=\"%2\"").arg(Number(anchor.x()), Number(anchor.y()));
        attributes += QStringLiteral(" font-size=\"%1\" text-anchor=\"%2\"")
                          .arg(Number(pixelSize), QLatin1String(anchorName));
        if (bold) {
            attributes += QStringLiteral(" font-weight=\"bold\"");
        }
        body_ += QStringLiteral("<text ") + attributes + QLatin1Char('>') + Escaped(text) +
                 QStringLiteral("</text>\n");
    }
    double TextWidth(const QString& text, double pixelSize, bool) override {
        // No fonts here: an estimate of a sans-serif face's average advance.
        return 0.55 * pixelSize * double(text.size());
    }

    QByteArray Document(QSize size) const {
        QString svg = QStringLiteral(
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\" font-family=\"Arial, 'Liberation Sans', "
                          "sans-serif\">\n"
                          "<rect width=\"%1\" height=\"%2\" fill=\"#ffffff\"/>\n")
                          .arg(size.width())
                          .arg(size.height());
        svg += body_;
        svg += QStringLiteral("</svg>\n");
        return svg.toUtf8();
    }

private:
    static QString Dashes(Stroke stroke, double width) {
        switch (stroke) {
            case Stroke::Dashed:
                return QStringLiteral(" stroke-dasharray=\"%1 %2\"")
                    .arg(Number(kDash), Number(kGap));
            case Stroke::Dotted:
                return QStringLiteral(" stroke-dasharray=\"%1 %1\"").arg(Number(width));
            case Stroke::Solid:
                break;
        }
        return QString();
    }

    QString body_;
};

// Raster and PDF pictures: the same QPainter calls on either device.
class QtPainter : public Painter {
public:
    explicit QtPainter(QPainter* painter) : painter_(*painter) {
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setRenderHint(QPainter::TextAntialiasing);
    }
    void Line(QPointF a, QPointF b, const QColor& color, double width, Stroke stroke) override {
        painter_.setPen(MakePen(color, width, stroke));
        painter_.drawLine(a, b);
    }
    void Polyline(const QVector<QPointF>& points, const QColor& color, double width,
                  Stroke stroke) override {
        QPen pen = MakePen(color, width, stroke);
        pen.setJoinStyle(Qt::RoundJoin);
        painter_.setPen(pen);
        painter_.drawPolyline(points.constData(), int(points.size()));
    }
    void Dot(QPointF centre, double radius, const QColor& color) override {
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(color);
        painter_.drawEllipse(centre, radius, radius);
        painter_.setBrush(Qt::NoBrush);
    }
    void Fill(const QRectF& rect, const QColor& color) override { painter_.fillRect(rect, color); }
    void Text(QPointF anchor, const QString& text, Align align, double pixelSize, bool bold,
              bool vertical) override {
        const QFont font = PictureFont(pixelSize, bold);
        painter_.setFont(font);
        painter_.setPen(kInk);
        const double advance = QFontMetricsF(font, painter_.device()).horizontalAdvance(text);
        const double shift = align == Align::Left     ? 0
                             : align == Align::Centre ? -advance / 2
                                                      : -advance;
        painter_.save();
        painter_.translate(anchor);
        if (vertical) {
            painter_.rotate(-90);
        }
        painter_.drawText(QPointF(shift, 0), text);
        painter_.restore();
    }
    double TextWidth(const QString& text, double pixelSize, bool bold) override {
        return QFontMetricsF(PictureFont(pixelSize, bold), painter_.device())
            .horizontalAdvance(text);
    }

private:
    static QPen MakePen(const QColor& color, double width, Stroke stroke) {
        QPen pen(color, width);
        // Qt counts dashes in pen widths.
        if (stroke == Stroke::Dashed) {
            pen.setDashPattern({kDash / width, kGap / width});
        } else if (stroke == Stroke::Dotted) {
            pen.setCapStyle(Qt::FlatCap);
            pen.setDashPattern({1, 1});
        }
        return pen;
    }

    QPainter& painter_;
};

// Before a picture with text is drawn: its fonts ready, and a run that could draw no letter
// stopped with the reason, no file written.
void NeedGuiApplication() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        throw std::logic_error("drawing text needs a QGuiApplication");
    }
    const QString problem = platform::TextFontProblem();
    if (!problem.isEmpty()) {
        throw OutputError(problem + QStringLiteral("; файлы не записаны"));
    }
}

}  // namespace

PictureFormat PictureFormatOf(const QString& option, const QString& path,
                              const QVector<PictureFormat>& allowed) {
    struct Suffix {
        PictureFormat format;
        const char* suffix;
    };
    static const Suffix kSuffixes[] = {
        {PictureFormat::Png, ".png"}, {PictureFormat::Svg, ".svg"}, {PictureFormat::Pdf, ".pdf"}};
    QStringList names;
    for (const Suffix& s : kSuffixes) {
        if (!allowed.contains(s.format)) {
            continue;
        }
        if (path.endsWith(QLatin1String(s.suffix), Qt::CaseInsensitive)) {
            return s.format;
        }
        names << QLatin1String(s.suffix);
    }
    const QString last = names.takeLast();
    const QString list =
        names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" или ") + last;
    throw UsageError(option + QStringLiteral(" «") + Echoed(path) +
                     QStringLiteral("»: формат выбирается по имени файла, оно должно "
                                    "оканчиваться на ") +
                     list);
}

QImage RenderImage(QSize size, double scale, const std::function<void(Painter&)>& draw) {
    NeedGuiApplication();
    const int width = int(size.width() * scale + 0.5);
    const int height = int(size.height() * scale + 0.5);
    QImage image(width, height, QImage::Format_RGB32);
    CheckAllocated(image, width, height);
    image.fill(Qt::white);
    QPainter qp(&image);
    qp.scale(scale, scale);
    QtPainter painter(&qp);
    draw(painter);
    return image;
}

void DrawOn(QPainter& painter, const std::function<void(Painter&)>& draw) {
    NeedGuiApplication();
    painter.save();
    QtPainter on(&painter);
    draw(on);
    painter.restore();
}

QByteArray RenderPicture(PictureFormat format, QSize size, double scale,
                         const std::function<void(Painter&)>& draw) {
    QByteArray bytes;
    if (format == PictureFormat::Svg) {
        SvgPainter painter;
        draw(painter);
        return painter.Document(size);
    }
    if (format == PictureFormat::Png) {
        return EncodePng(RenderImage(size, scale, draw));
    }
    NeedGuiApplication();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setCreator(QStringLiteral("vetrel-lab"));
        pdf.setResolution(72);  // one unit of the picture is one point on the page
        pdf.setPageLayout(
            QPageLayout(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF()));
        QPainter qp(&pdf);
        if (!qp.isActive()) {
            throw OutputError(QStringLiteral("не удалось начать рисунок PDF; файлы не записаны"));
        }
        QtPainter painter(&qp);
        draw(painter);
    }
    if (bytes.isEmpty()) {
        throw OutputError(QStringLiteral("не удалось записать рисунок PDF; файлы не записаны"));
    }
    return ReproduciblePdf(bytes);
}

}  // namespace vetrel::lab
