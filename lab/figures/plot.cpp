// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/figures/plot.h"

#include <QColor>
#include <QPointF>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "platform/number_text.h"

namespace vetrel::lab {

namespace {

// Margins of the plotting area, in the picture's units: room for the title above, the
// numbers and labels left and below.
constexpr double kMarginLeft = 90;
constexpr double kMarginRight = 30;
constexpr double kMarginTop = 60;
constexpr double kMarginBottom = 80;
// Levels at or below this are shown as "-inf" by the level readout and are not plotted.
constexpr double kPlotFloor = -200.0;
// Beyond this many points a curve is drawn without its dots, which would merge.
constexpr std::size_t kMostDots = 100;

const QColor kInk(0, 0, 0);
const QColor kGrid(208, 208, 208);
const QColor kUnity(110, 110, 110);
const QColor kThreshold(200, 70, 30);
// The curves' colours, in the order the devices are given; the first is the one-device plot's.
const QColor kCurves[] = {QColor(31, 78, 156),  QColor(200, 30, 30), QColor(30, 140, 60),
                          QColor(150, 60, 170), QColor(230, 140, 0), QColor(0, 150, 170)};

bool HasThreshold(model::DeviceKind device) {
    return device == model::dkLimiter || device == model::dkPeakClipper;
}

// A round step (1, 2 or 5 times a power of ten) giving about eight divisions over `span`.
double TickStep(double span) {
    const double raw = std::max(span, 1.0) / 8.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * magnitude >= raw) {
            return factor * magnitude;
        }
    }
    return 10.0 * magnitude;
}

QString TickText(double value) {
    return platform::FloatToStr(std::round(value * 1e6) / 1e6);
}

struct Range {
    double lo = 0;
    double hi = 0;
    bool any = false;
    void add(double v) {
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
};

QString LegendLabel(const Characteristic& c) {
    QString label = DeviceTitle(c.settings.device);
    if (HasThreshold(c.settings.device)) {
        label += QStringLiteral(", порог ") + QString::number(c.settings.threshold) +
                 QStringLiteral(" дБ");
    }
    // The noise generator feeds only the compander's channel and the plain channel.
    if (c.settings.noise &&
        (c.settings.device == model::dkCompander || c.settings.device == model::dkOff)) {
        label += QStringLiteral(", с шумом");
    }
    return label;
}

QString Title(const std::vector<Characteristic>& curves) {
    if (curves.size() == 1) {
        return CharacteristicTitle(curves.front().settings);
    }
    return QStringLiteral("Амплитудные характеристики; ") +
           SignalTitle(curves.front().settings.signal);
}

}  // namespace

namespace {

// The plotting frame: the decibel ranges of both axes, extended to whole steps, and where they
// lie in the picture. One step and one length per decibel for both axes.
struct Frame {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // dB
    double step = 1;                        // dB between grid lines
    double perDb = 1;                       // picture units per dB
    double left = 0, right = 0, top = 0, bottom = 0;
    QPointF At(double vx, double vy) const {
        return QPointF(left + (vx - x0) * perDb, bottom - (vy - y0) * perDb);
    }
};

// A legend's sample: a line, or a measured point's mark.
enum class Sample { Line, Ring, Cross };

struct LegendEntry {
    QColor color;
    Stroke stroke;
    QString label;
    Sample sample = Sample::Line;
};

const QColor kMeasured(0, 0, 0);
const QColor kMeasuredOff(210, 0, 0);
// How far outside the curves' ranges a measured point may widen the frame, dB.
constexpr double kMeasuredReach = 10;

// A circle's outline, open inside, so that the curve under it shows through.
void Ring(Painter& painter, QPointF centre, const QColor& color) {
    constexpr int kSides = 24;
    constexpr double kRadius = 4.5;
    QVector<QPointF> outline;
    for (int i = 0; i <= kSides; ++i) {
        const double a = 2 * std::numbers::pi * i / kSides;
        outline.push_back(centre + QPointF(kRadius * std::cos(a), kRadius * std::sin(a)));
    }
    painter.Polyline(outline, color, 1.5);
}

void Cross(Painter& painter, QPointF centre, const QColor& color) {
    const double r = 5;
    painter.Line(centre + QPointF(-r, -r), centre + QPointF(r, r), color, 2.2);
    painter.Line(centre + QPointF(-r, r), centre + QPointF(r, -r), color, 2.2);
}

// The legend's rows and box, in the picture's units.
constexpr double kLegendLine = 18, kLegendSample = 28, kLegendPad = 8, kLegendText = 13;
constexpr double kLegendGap = 12;  // between the frame and a legend beside it
const char* const kUnityLabel = "1:1 — выход равен входу";
const char* const kThresholdLabel = "порог";

Range Levels(const std::vector<Characteristic>& curves, bool output) {
    Range r;
    for (const Characteristic& c : curves) {
        for (const CharacteristicRow& row : c.rows) {
            if (!output) {
                r.add(row.generatorLevel);
            } else if (row.outputLevel > kPlotFloor) {
                r.add(row.outputLevel);
            }
        }
    }
    return r;
}

// The legend's width, known before the frame is placed.
double LegendWidth(Painter& painter, const std::vector<Characteristic>& curves) {
    double text = std::max(painter.TextWidth(QString::fromUtf8(kUnityLabel), kLegendText),
                           painter.TextWidth(QString::fromUtf8(kThresholdLabel), kLegendText));
    for (const Characteristic& c : curves) {
        text = std::max(text, painter.TextWidth(LegendLabel(c), kLegendText));
    }
    return kLegendPad * 3 + kLegendSample + text;
}

// Where equal scales leave enough room across, the legend goes beside the frame and covers
// nothing; `beside` tells.
Frame FitFrame(const std::vector<Characteristic>& curves, QSize size, double legendWidth,
               bool& beside, const MeasuredPoints& measured = {}) {
    Range x = Levels(curves, false);
    Range y = Levels(curves, true);
    if (x.any && y.any) {
        const Range curvesX = x;
        const Range curvesY = y;
        for (const auto* points : {&measured.right, &measured.off}) {
            for (const QPointF& p : *points) {
                if (p.x() >= curvesX.lo - kMeasuredReach && p.x() <= curvesX.hi + kMeasuredReach &&
                    p.y() >= curvesY.lo - kMeasuredReach && p.y() <= curvesY.hi + kMeasuredReach) {
                    x.add(p.x());
                    y.add(p.y());
                }
            }
        }
    }
    if (!x.any) {
        x.add(0);
    }
    if (!y.any) {
        y.add(x.lo);
        y.add(x.hi);
    }
    Frame f;
    f.step = TickStep(std::max(x.hi - x.lo, y.hi - y.lo));
    auto extend = [&f](const Range& r, double& lo, double& hi) {
        lo = std::floor(r.lo / f.step + 1e-9) * f.step;
        hi = std::ceil(r.hi / f.step - 1e-9) * f.step;
        if (hi - lo < f.step / 2) {
            lo -= f.step;
            hi += f.step;
        }
    };
    extend(x, f.x0, f.x1);
    extend(y, f.y0, f.y1);
    const double availableWidth = size.width() - kMarginLeft - kMarginRight;
    const double availableHeight = size.height() - kMarginTop - kMarginBottom;
    f.perDb = std::min(availableWidth / (f.x1 - f.x0), availableHeight / (f.y1 - f.y0));
    const double slack = availableWidth - f.perDb * (f.x1 - f.x0);
    beside = slack >= legendWidth + kLegendGap;
    f.left = kMarginLeft + (beside ? (slack - legendWidth - kLegendGap) / 2 : slack / 2);
    f.right = f.left + f.perDb * (f.x1 - f.x0);
    f.top = kMarginTop + (availableHeight - f.perDb * (f.y1 - f.y0)) / 2;
    f.bottom = f.top + f.perDb * (f.y1 - f.y0);
    return f;
}

void DrawGrid(Painter& painter, const Frame& f) {
    for (int i = 0; f.x0 + i * f.step <= f.x1 + f.step * 1e-6; ++i) {
        const double v = f.x0 + i * f.step;
        const double px = f.At(v, f.y0).x();
        painter.Line(QPointF(px, f.top), QPointF(px, f.bottom), kGrid, 1);
        painter.Text(QPointF(px, f.bottom + 22), TickText(v), Align::Centre, 14);
    }
    for (int i = 0; f.y0 + i * f.step <= f.y1 + f.step * 1e-6; ++i) {
        const double v = f.y0 + i * f.step;
        const double py = f.At(f.x0, v).y();
        painter.Line(QPointF(f.left, py), QPointF(f.right, py), kGrid, 1);
        painter.Text(QPointF(f.left - 8, py + 5), TickText(v), Align::Right, 14);
    }
    painter.Polyline({QPointF(f.left, f.top), QPointF(f.right, f.top), QPointF(f.right, f.bottom),
                      QPointF(f.left, f.bottom), QPointF(f.left, f.top)},
                     kInk, 1);
}

// Output equal to input, where both ranges meet, and the thresholds across the input axis,
// each named above the frame, clear of the curves.
void DrawGuides(Painter& painter, const Frame& f, const std::vector<Characteristic>& curves,
                std::vector<LegendEntry>& legend) {
    const double unityLo = std::max(f.x0, f.y0);
    const double unityHi = std::min(f.x1, f.y1);
    if (unityLo < unityHi) {
        painter.Line(f.At(unityLo, unityLo), f.At(unityHi, unityHi), kUnity, 1.5, Stroke::Dashed);
        legend.push_back({kUnity, Stroke::Dashed, QString::fromUtf8(kUnityLabel)});
    }
    std::set<std::int32_t> thresholds;
    for (const Characteristic& c : curves) {
        if (HasThreshold(c.settings.device)) {
            thresholds.insert(c.settings.threshold);
        }
    }
    for (const std::int32_t t : thresholds) {
        if (t < f.x0 || t > f.x1) {
            continue;
        }
        painter.Line(f.At(t, f.y0), f.At(t, f.y1), kThreshold, 1.5, Stroke::Dashed);
        painter.Text(f.At(t, f.y1) + QPointF(0, -6),
                     QStringLiteral("порог ") + QString::number(t) + QStringLiteral(" дБ"),
                     Align::Centre, 13);
    }
    if (!thresholds.empty()) {
        legend.push_back({kThreshold, Stroke::Dashed, QString::fromUtf8(kThresholdLabel)});
    }
}

// Each curve, broken where a level falls to "-inf", with a dot at each row while they do not
// merge; its legend entry goes before the guides'.
void DrawCurves(Painter& painter, const Frame& f, const std::vector<Characteristic>& curves,
                std::vector<LegendEntry>& legend, bool dots = true) {
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const QColor color = kCurves[i % std::size(kCurves)];
        const Characteristic& c = curves[i];
        QVector<QPointF> run;
        auto flush = [&] {
            if (run.size() > 1) {
                painter.Polyline(run, color, 2);
            }
            run.clear();
        };
        for (const CharacteristicRow& row : c.rows) {
            if (row.outputLevel > kPlotFloor) {
                run.push_back(f.At(row.generatorLevel, row.outputLevel));
            } else {
                flush();
            }
        }
        flush();
        if (dots && c.rows.size() <= kMostDots) {
            for (const CharacteristicRow& row : c.rows) {
                if (row.outputLevel > kPlotFloor) {
                    painter.Dot(f.At(row.generatorLevel, row.outputLevel), 3, color);
                }
            }
        }
        legend.insert(legend.begin() + qsizetype(i), {color, Stroke::Solid, LegendLabel(c)});
    }
}

// The corner of the frame whose legend box covers the fewest points of the curves and of the
// 1:1 line, the lower right first; beside the frame where there is room.
QPointF LegendCorner(const Frame& f, const std::vector<Characteristic>& curves, QSizeF box,
                     bool beside) {
    if (beside) {
        return QPointF(f.right + kLegendGap, f.top);
    }
    std::vector<QPointF> covered;
    for (const Characteristic& c : curves) {
        for (const CharacteristicRow& row : c.rows) {
            if (row.outputLevel > kPlotFloor) {
                covered.push_back(f.At(row.generatorLevel, row.outputLevel));
            }
        }
    }
    for (double v = std::max(f.x0, f.y0); v <= std::min(f.x1, f.y1); v += f.step / 4) {
        covered.push_back(f.At(v, v));
    }
    const QPointF corners[] = {
        {f.right - box.width() - 6, f.bottom - box.height() - 6},
        {f.left + 6, f.top + 6},
        {f.right - box.width() - 6, f.top + 6},
        {f.left + 6, f.bottom - box.height() - 6},
    };
    QPointF corner = corners[0];
    std::size_t fewest = covered.size() + 1;
    for (const QPointF& candidate : corners) {
        const QRectF rect(candidate, box);
        const auto inside = std::size_t(std::count_if(
            covered.begin(), covered.end(), [&](const QPointF& p) { return rect.contains(p); }));
        if (inside < fewest) {
            fewest = inside;
            corner = candidate;
        }
        if (fewest == 0) {
            break;
        }
    }
    return corner;
}

void DrawLegend(Painter& painter, QPointF corner, double width,
                const std::vector<LegendEntry>& legend) {
    const double height = kLegendPad * 2 + kLegendLine * double(legend.size());
    painter.Fill(QRectF(corner, QSizeF(width, height)), QColor(255, 255, 255));
    painter.Polyline({corner, corner + QPointF(width, 0), corner + QPointF(width, height),
                      corner + QPointF(0, height), corner},
                     kGrid, 1);
    for (std::size_t i = 0; i < legend.size(); ++i) {
        const double midY = corner.y() + kLegendPad + kLegendLine * (double(i) + 0.5);
        const double x = corner.x() + kLegendPad;
        const QPointF middle(x + kLegendSample / 2, midY);
        switch (legend[i].sample) {
            case Sample::Line:
                painter.Line(QPointF(x, midY), QPointF(x + kLegendSample, midY), legend[i].color, 2,
                             legend[i].stroke);
                break;
            case Sample::Ring:
                Ring(painter, middle, legend[i].color);
                break;
            case Sample::Cross:
                Cross(painter, middle, legend[i].color);
                break;
        }
        painter.Text(QPointF(x + kLegendPad + kLegendSample, midY + 4.5), legend[i].label,
                     Align::Left, kLegendText);
    }
}

void DrawTitles(Painter& painter, const Frame& f, const std::vector<Characteristic>& curves,
                QSize size) {
    painter.Text(QPointF(size.width() / 2.0, 34), Title(curves), Align::Centre, 15, true);
    painter.Text(QPointF((f.left + f.right) / 2, f.bottom + 56), InputAxisLabel(), Align::Centre,
                 15);
    painter.Text(QPointF(f.left - 60, (f.top + f.bottom) / 2), OutputAxisLabel(), Align::Centre, 15,
                 false, true);
}

}  // namespace

void DrawCharacteristics(Painter& painter, const std::vector<Characteristic>& curves, QSize size) {
    DrawCharacteristics(painter, curves, size, MeasuredPoints{});
}

void DrawCharacteristics(Painter& painter, const std::vector<Characteristic>& curves, QSize size,
                         const MeasuredPoints& measured) {
    double legendWidth = LegendWidth(painter, curves);
    const QString rightLabel = QStringLiteral("измерено: верно");
    const QString offLabel = QStringLiteral("измерено: неверно");
    for (const QString& label : {rightLabel, offLabel}) {
        legendWidth = std::max(
            legendWidth, kLegendPad * 3 + kLegendSample + painter.TextWidth(label, kLegendText));
    }
    bool beside = false;
    const Frame frame = FitFrame(curves, size, legendWidth, beside, measured);
    DrawGrid(painter, frame);
    std::vector<LegendEntry> legend;
    DrawGuides(painter, frame, curves, legend);
    // The model's curves as lines only where the readings' marks go over them.
    DrawCurves(painter, frame, curves, legend, measured.right.empty() && measured.off.empty());
    // The readings over the curves, those off last so that they show on top.
    auto inFrame = [&](const QPointF& p) {
        return p.x() >= frame.x0 && p.x() <= frame.x1 && p.y() >= frame.y0 && p.y() <= frame.y1;
    };
    for (const QPointF& p : measured.right) {
        if (inFrame(p)) {
            Ring(painter, frame.At(p.x(), p.y()), kMeasured);
        }
    }
    for (const QPointF& p : measured.off) {
        if (inFrame(p)) {
            Cross(painter, frame.At(p.x(), p.y()), kMeasuredOff);
        }
    }
    const qsizetype curvesEnd = qsizetype(curves.size());
    if (!measured.off.empty()) {
        legend.insert(legend.begin() + curvesEnd,
                      {kMeasuredOff, Stroke::Solid, offLabel, Sample::Cross});
    }
    if (!measured.right.empty()) {
        legend.insert(legend.begin() + curvesEnd,
                      {kMeasured, Stroke::Solid, rightLabel, Sample::Ring});
    }
    const QSizeF box(legendWidth, kLegendPad * 2 + kLegendLine * double(legend.size()));
    DrawLegend(painter, LegendCorner(frame, curves, box, beside), legendWidth, legend);
    DrawTitles(painter, frame, curves, size);
}

QString InputAxisLabel() {
    return QStringLiteral("Уровень на входе, дБ");
}

QString OutputAxisLabel() {
    return QStringLiteral("Уровень на выходе, дБ");
}

QByteArray CharacteristicPlot(const std::vector<Characteristic>& curves, PictureFormat format,
                              QSize size) {
    return RenderPicture(format, size, 1.0,
                         [&](Painter& painter) { DrawCharacteristics(painter, curves, size); });
}

QByteArray CharacteristicSvg(const Characteristic& characteristic) {
    return CharacteristicPlot({characteristic}, PictureFormat::Svg);
}

QByteArray CharacteristicPng(const Characteristic& characteristic) {
    return CharacteristicPlot({characteristic}, PictureFormat::Png);
}

}  // namespace vetrel::lab
