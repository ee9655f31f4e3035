// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/figures/plot.h"

#include <QColor>
#include <QPointF>
#include <QVector>

#include <algorithm>
#include <cmath>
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

void DrawCharacteristics(Painter& painter, const std::vector<Characteristic>& curves, QSize size) {
    Range x, y;
    for (const Characteristic& c : curves) {
        for (const CharacteristicRow& row : c.rows) {
            x.add(row.generatorLevel);
            if (row.outputLevel > kPlotFloor) {
                y.add(row.outputLevel);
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
    // One step and one length per decibel for both axes.
    const double step = TickStep(std::max(x.hi - x.lo, y.hi - y.lo));
    auto extend = [step](const Range& r, double& lo, double& hi) {
        lo = std::floor(r.lo / step + 1e-9) * step;
        hi = std::ceil(r.hi / step - 1e-9) * step;
        if (hi - lo < step / 2) {
            lo -= step;
            hi += step;
        }
    };
    double x0, x1, y0, y1;
    extend(x, x0, x1);
    extend(y, y0, y1);
    const double availableWidth = size.width() - kMarginLeft - kMarginRight;
    const double availableHeight = size.height() - kMarginTop - kMarginBottom;
    const double perDb = std::min(availableWidth / (x1 - x0), availableHeight / (y1 - y0));
    // The legend's width, known before the frame is placed: where equal scales leave enough
    // room across, the legend goes beside the frame and covers nothing.
    constexpr double kLine = 18, kSample = 28, kPad = 8, kText = 13;
    const QString unityLabel = QStringLiteral("1:1 — выход равен входу");
    const QString thresholdLabel = QStringLiteral("порог");
    double textWidth =
        std::max(painter.TextWidth(unityLabel, kText), painter.TextWidth(thresholdLabel, kText));
    for (const Characteristic& c : curves) {
        textWidth = std::max(textWidth, painter.TextWidth(LegendLabel(c), kText));
    }
    const double boxWidth = kPad * 3 + kSample + textWidth;
    const double slack = availableWidth - perDb * (x1 - x0);
    const bool besideFrame = slack >= boxWidth + 12;
    const double left = kMarginLeft + (besideFrame ? (slack - boxWidth - 12) / 2 : slack / 2);
    const double right = left + perDb * (x1 - x0);
    const double top = kMarginTop + (availableHeight - perDb * (y1 - y0)) / 2;
    const double bottom = top + perDb * (y1 - y0);
    auto at = [&](double vx, double vy) {
        return QPointF(left + (vx - x0) * perDb, bottom - (vy - y0) * perDb);
    };

    for (int i = 0; x0 + i * step <= x1 + step * 1e-6; ++i) {
        const double v = x0 + i * step;
        const double px = at(v, y0).x();
        painter.Line(QPointF(px, top), QPointF(px, bottom), kGrid, 1);
        painter.Text(QPointF(px, bottom + 22), TickText(v), Align::Centre, 14);
    }
    for (int i = 0; y0 + i * step <= y1 + step * 1e-6; ++i) {
        const double v = y0 + i * step;
        const double py = at(x0, v).y();
        painter.Line(QPointF(left, py), QPointF(right, py), kGrid, 1);
        painter.Text(QPointF(left - 8, py + 5), TickText(v), Align::Right, 14);
    }
    painter.Polyline({QPointF(left, top), QPointF(right, top), QPointF(right, bottom),
                      QPointF(left, bottom), QPointF(left, top)},
                     kInk, 1);

    struct LegendEntry {
        QColor color;
        Stroke stroke;
        QString label;
    };
    std::vector<LegendEntry> legend;

    // Output equal to input, where both ranges meet.
    const double unityLo = std::max(x0, y0);
    const double unityHi = std::min(x1, y1);
    if (unityLo < unityHi) {
        painter.Line(at(unityLo, unityLo), at(unityHi, unityHi), kUnity, 1.5, Stroke::Dashed);
        legend.push_back({kUnity, Stroke::Dashed, unityLabel});
    }
    std::set<std::int32_t> thresholds;
    for (const Characteristic& c : curves) {
        if (HasThreshold(c.settings.device)) {
            thresholds.insert(c.settings.threshold);
        }
    }
    for (const std::int32_t t : thresholds) {
        if (t < x0 || t > x1) {
            continue;
        }
        painter.Line(at(t, y0), at(t, y1), kThreshold, 1.5, Stroke::Dashed);
        // Named above the frame, clear of the curves.
        painter.Text(at(t, y1) + QPointF(0, -6),
                     QStringLiteral("порог ") + QString::number(t) + QStringLiteral(" дБ"),
                     Align::Centre, 13);
    }
    if (!thresholds.empty()) {
        legend.push_back({kThreshold, Stroke::Dashed, thresholdLabel});
    }

    for (std::size_t i = 0; i < curves.size(); ++i) {
        const QColor color = kCurves[i % std::size(kCurves)];
        const Characteristic& c = curves[i];
        // The curve, broken where a level falls to "-inf".
        QVector<QPointF> run;
        auto flush = [&] {
            if (run.size() > 1) {
                painter.Polyline(run, color, 2);
            }
            run.clear();
        };
        for (const CharacteristicRow& row : c.rows) {
            if (row.outputLevel > kPlotFloor) {
                run.push_back(at(row.generatorLevel, row.outputLevel));
            } else {
                flush();
            }
        }
        flush();
        if (c.rows.size() <= kMostDots) {
            for (const CharacteristicRow& row : c.rows) {
                if (row.outputLevel > kPlotFloor) {
                    painter.Dot(at(row.generatorLevel, row.outputLevel), 3, color);
                }
            }
        }
        legend.insert(legend.begin() + qsizetype(i), {color, Stroke::Solid, LegendLabel(c)});
    }

    // The legend.
    const double boxHeight = kPad * 2 + kLine * double(legend.size());
    // The corner of the frame that covers the fewest points of the curves and of the 1:1
    // line, the lower right first.
    std::vector<QPointF> covered;
    for (const Characteristic& c : curves) {
        for (const CharacteristicRow& row : c.rows) {
            if (row.outputLevel > kPlotFloor) {
                covered.push_back(at(row.generatorLevel, row.outputLevel));
            }
        }
    }
    for (double v = unityLo; v <= unityHi; v += step / 4) {
        covered.push_back(at(v, v));
    }
    const QPointF corners[] = {
        {right - boxWidth - 6, bottom - boxHeight - 6},
        {left + 6, top + 6},
        {right - boxWidth - 6, top + 6},
        {left + 6, bottom - boxHeight - 6},
    };
    QPointF corner = corners[0];
    std::size_t fewest = covered.size() + 1;
    if (besideFrame) {
        corner = QPointF(right + 12, top);
        fewest = 0;
    }
    for (const QPointF& candidate : corners) {
        if (fewest == 0) {
            break;
        }
        const QRectF box(candidate, QSizeF(boxWidth, boxHeight));
        const auto inside = std::size_t(std::count_if(
            covered.begin(), covered.end(), [&](const QPointF& p) { return box.contains(p); }));
        if (inside < fewest) {
            fewest = inside;
            corner = candidate;
        }
    }
    painter.Fill(QRectF(corner, QSizeF(boxWidth, boxHeight)), QColor(255, 255, 255));
    painter.Polyline({corner, corner + QPointF(boxWidth, 0), corner + QPointF(boxWidth, boxHeight),
                      corner + QPointF(0, boxHeight), corner},
                     kGrid, 1);
    for (std::size_t i = 0; i < legend.size(); ++i) {
        const double midY = corner.y() + kPad + kLine * (double(i) + 0.5);
        painter.Line(QPointF(corner.x() + kPad, midY), QPointF(corner.x() + kPad + kSample, midY),
                     legend[i].color, 2, legend[i].stroke);
        painter.Text(QPointF(corner.x() + kPad * 2 + kSample, midY + 4.5), legend[i].label,
                     Align::Left, kText);
    }

    painter.Text(QPointF(size.width() / 2.0, 34), Title(curves), Align::Centre, 15, true);
    painter.Text(QPointF((left + right) / 2, bottom + 56), InputAxisLabel(), Align::Centre, 15);
    painter.Text(QPointF(left - 60, (top + bottom) / 2), OutputAxisLabel(), Align::Centre, 15,
                 false, true);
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
