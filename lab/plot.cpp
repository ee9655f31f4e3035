#include "lab/plot.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/number_text.h"

namespace vetrel::lab {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 560;
// The plotting area, in pixels.
constexpr double kLeft = 90;
constexpr double kRight = 770;
constexpr double kTop = 60;
constexpr double kBottom = 480;
// Levels at or below this are shown as "-inf" by the level readout and are not plotted.
constexpr double kPlotFloor = -200.0;

const QColor kInk(0, 0, 0);
const QColor kGrid(208, 208, 208);
const QColor kCurve(31, 78, 156);

enum class Align { Left, Centre, Right };

// What both renderings draw with; coordinates in pixels, text anchored at its baseline.
class PlotPainter {
public:
    virtual ~PlotPainter() = default;
    virtual void Line(QPointF a, QPointF b, const QColor& color, double width) = 0;
    virtual void Polyline(const QVector<QPointF>& points, const QColor& color, double width) = 0;
    virtual void Dot(QPointF centre, double radius, const QColor& color) = 0;
    virtual void Text(QPointF anchor, const QString& text, Align align, double pixelSize, bool bold,
                      bool vertical) = 0;
};

// Round steps of 1, 2 or 5 times a power of ten, about six of them over the range.
std::vector<double> Ticks(double lo, double hi) {
    if (hi - lo < 1e-9) {
        lo -= 5;
        hi += 5;
    }
    const double raw = (hi - lo) / 6.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= raw) {
            break;
        }
    }
    std::vector<double> ticks;
    const double first = std::floor(lo / step + 1e-9) * step;
    const double last = std::ceil(hi / step - 1e-9) * step;
    for (int i = 0; first + i * step <= last + step * 1e-6; ++i) {
        const double tick = first + i * step;
        ticks.push_back(std::fabs(tick) < step * 1e-9 ? 0.0 : tick);
    }
    return ticks;
}

QString TickText(double value) {
    return platform::FloatToStr(std::round(value * 1e6) / 1e6);
}

void Draw(PlotPainter& painter, const Characteristic& characteristic) {
    double xLo = 0, xHi = 0, yLo = 0, yHi = 0;
    bool anyX = false, anyY = false;
    for (const CharacteristicRow& row : characteristic.rows) {
        const double x = row.generatorLevel;
        xLo = anyX ? std::min(xLo, x) : x;
        xHi = anyX ? std::max(xHi, x) : x;
        anyX = true;
        if (row.outputLevel > kPlotFloor) {
            yLo = anyY ? std::min(yLo, row.outputLevel) : row.outputLevel;
            yHi = anyY ? std::max(yHi, row.outputLevel) : row.outputLevel;
            anyY = true;
        }
    }
    const std::vector<double> xTicks = Ticks(xLo, xHi);
    const std::vector<double> yTicks = Ticks(yLo, yHi);
    const double x0 = xTicks.front(), x1 = xTicks.back();
    const double y0 = yTicks.front(), y1 = yTicks.back();
    auto at = [&](double x, double y) {
        return QPointF(kLeft + (x - x0) / (x1 - x0) * (kRight - kLeft),
                       kBottom - (y - y0) / (y1 - y0) * (kBottom - kTop));
    };

    for (const double x : xTicks) {
        const QPointF p = at(x, y0);
        painter.Line(QPointF(p.x(), kTop), QPointF(p.x(), kBottom), kGrid, 1);
        painter.Text(QPointF(p.x(), kBottom + 22), TickText(x), Align::Centre, 14, false, false);
    }
    for (const double y : yTicks) {
        const QPointF p = at(x0, y);
        painter.Line(QPointF(kLeft, p.y()), QPointF(kRight, p.y()), kGrid, 1);
        painter.Text(QPointF(kLeft - 8, p.y() + 5), TickText(y), Align::Right, 14, false, false);
    }
    painter.Polyline({QPointF(kLeft, kTop), QPointF(kRight, kTop), QPointF(kRight, kBottom),
                      QPointF(kLeft, kBottom), QPointF(kLeft, kTop)},
                     kInk, 1);

    // The curve, broken where a level falls to "-inf".
    QVector<QPointF> run;
    auto flush = [&] {
        if (run.size() > 1) {
            painter.Polyline(run, kCurve, 2);
        }
        run.clear();
    };
    for (const CharacteristicRow& row : characteristic.rows) {
        if (row.outputLevel > kPlotFloor) {
            run.push_back(at(row.generatorLevel, row.outputLevel));
        } else {
            flush();
        }
    }
    flush();
    for (const CharacteristicRow& row : characteristic.rows) {
        if (row.outputLevel > kPlotFloor) {
            painter.Dot(at(row.generatorLevel, row.outputLevel), 3, kCurve);
        }
    }

    painter.Text(QPointF(kWidth / 2.0, 34), CharacteristicTitle(characteristic.settings),
                 Align::Centre, 15, true, false);
    painter.Text(QPointF((kLeft + kRight) / 2, kBottom + 56), InputAxisLabel(), Align::Centre, 15,
                 false, false);
    painter.Text(QPointF(30, (kTop + kBottom) / 2), OutputAxisLabel(), Align::Centre, 15, false,
                 true);
}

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

class SvgPainter : public PlotPainter {
public:
    void Line(QPointF a, QPointF b, const QColor& color, double width) override {
        body_ += QStringLiteral(
                     "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" "
                     "stroke-width=\"%6\"/>\n")
                     .arg(Number(a.x()), Number(a.y()), Number(b.x()), Number(b.y()),
                          ColorText(color), Number(width));
    }
    void Polyline(const QVector<QPointF>& points, const QColor& color, double width) override {
        QStringList coordinates;
        for (const QPointF& p : points) {
            coordinates << Number(p.x()) + QLatin1Char(',') + Number(p.y());
        }
        body_ += QStringLiteral(
                     "<polyline points=\"%1\" fill=\"none\" stroke=\"%2\" "
                     "stroke-width=\"%3\" stroke-linejoin=\"round\"/>\n")
                     .arg(coordinates.join(QLatin1Char(' ')), ColorText(color), Number(width));
    }
    void Dot(QPointF centre, double radius, const QColor& color) override {
        body_ += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
                     .arg(Number(centre.x()), Number(centre.y()), Number(radius), ColorText(color));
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

    QByteArray Document() const {
        QString svg = QStringLiteral(
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\" font-family=\"Arial, 'Liberation Sans', "
                          "sans-serif\">\n"
                          "<rect width=\"%1\" height=\"%2\" fill=\"#ffffff\"/>\n")
                          .arg(kWidth)
                          .arg(kHeight);
        svg += body_;
        svg += QStringLiteral("</svg>\n");
        return svg.toUtf8();
    }

private:
    QString body_;
};

class RasterPainter : public PlotPainter {
public:
    explicit RasterPainter(QImage* image) : painter_(image) {
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setRenderHint(QPainter::TextAntialiasing);
    }
    void Line(QPointF a, QPointF b, const QColor& color, double width) override {
        painter_.setPen(QPen(color, width));
        painter_.drawLine(a, b);
    }
    void Polyline(const QVector<QPointF>& points, const QColor& color, double width) override {
        QPen pen(color, width);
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
    void Text(QPointF anchor, const QString& text, Align align, double pixelSize, bool bold,
              bool vertical) override {
        QFont font(QStringLiteral("Arial"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(int(pixelSize));
        font.setBold(bold);
        painter_.setFont(font);
        painter_.setPen(kInk);
        const double advance = QFontMetricsF(font).horizontalAdvance(text);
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

private:
    QPainter painter_;
};

}  // namespace

PlotFormat PlotFormatOf(const QString& option, const QString& path) {
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        return PlotFormat::Png;
    }
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        return PlotFormat::Svg;
    }
    throw UsageError(QStringLiteral("график ") + option + QStringLiteral(" «") + path +
                     QStringLiteral("»: формат выбирается по имени файла, оно должно "
                                    "оканчиваться на .png или .svg"));
}

QString InputAxisLabel() {
    return QStringLiteral("Уровень на входе, дБ");
}

QString OutputAxisLabel() {
    return QStringLiteral("Уровень на выходе, дБ");
}

QByteArray CharacteristicSvg(const Characteristic& characteristic) {
    SvgPainter painter;
    Draw(painter, characteristic);
    return painter.Document();
}

QByteArray CharacteristicPng(const Characteristic& characteristic) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        throw std::logic_error("drawing text needs a QGuiApplication");
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        RasterPainter painter(&image);
        Draw(painter, characteristic);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace vetrel::lab
