// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/figures/annotated_screen.h"

#include <QPointF>
#include <QVector>

#include "platform/number_text.h"

namespace vetrel::lab {

namespace {

// The screen twice its size, framed: room for three lines of text above it, the scales and
// the readouts below.
constexpr double kZoom = 2;
// Room left of the screen for the voltage scale: with the screen at x = 84, ticks start at 78,
// numbers end at 74 and the turned axis title has its baseline at 24.
constexpr double kLeft = 84;
// The heading's last baseline is at 72, so 20 units part it from an unmarked screen.
constexpr double kTop = 92;
// The band above the screen that holds the time marks, when there are any.
constexpr double kMarkBand = 34;
const QColor kTick(0, 0, 0);
const QColor kMark(200, 70, 30);

// Heights are fixed from the picture's top, not from the screen, so the heading stays put when the
// mark band pushes the screen down.
void DrawHeading(Painter& painter, const BenchSettings& settings, int redraws,
                 const ScopeShot& shot, const QString& title) {
    const double centre = kAnnotatedSize.width() / 2.0;
    painter.Text(QPointF(centre, 28), title, Align::Centre, 15, true);
    painter.Text(QPointF(centre, 52), ScopeSettingsLine(settings), Align::Centre, 13);
    painter.Text(QPointF(centre, 72),
                 QStringLiteral("развёртка ") + platform::FloatToStr(shot.bench.TimePerDiv) +
                     QStringLiteral(" мс/дел, чувствительность ") +
                     platform::FloatToStr(shot.bench.VoltsPerDiv) +
                     QStringLiteral(" В/дел; обновлений экрана после пуска: ") +
                     QString::number(redraws),
                 Align::Centre, 13);
}

// The graticule's scales: time under the vertical lines, voltage left of the horizontal ones,
// and the readouts under all.
void DrawScales(Painter& painter, const QRectF& screen, const ScopeShot& shot) {
    for (int i = 0; i <= 6; ++i) {
        // The expression repeats DrawScreen's column centres so that each tick meets its dotted
        // line: for i = 0, 84 + 0.5 * 2 = 85.
        const double x = screen.left() + (i * (kScreenWidth / 6) + 0.5) * kZoom;
        painter.Line(QPointF(x, screen.bottom()), QPointF(x, screen.bottom() + 6), kTick, 1);
        painter.Text(QPointF(x, screen.bottom() + 22),
                     platform::FloatToStr(i * shot.bench.TimePerDiv), Align::Centre, 13);
    }
    for (int j = 0; j <= 4; ++j) {
        const double y = screen.top() + (j * (kScreenHeight / 4) + 0.5) * kZoom;
        painter.Line(QPointF(screen.left() - 6, y), QPointF(screen.left(), y), kTick, 1);
        painter.Text(QPointF(screen.left() - 10, y + 5),
                     platform::FloatToStr((2 - j) * shot.bench.VoltsPerDiv), Align::Right, 13);
    }
    const double centre = screen.center().x();
    painter.Text(QPointF(centre, screen.bottom() + 46), QStringLiteral("Время, мс"), Align::Centre,
                 14);
    painter.Text(QPointF(24, screen.center().y()), QStringLiteral("Напряжение, В"), Align::Centre,
                 14, false, true);
    painter.Text(QPointF(centre, screen.bottom() + 72),
                 QStringLiteral("Индикаторы: уровень на выходе ") + shot.levelReadout +
                     QStringLiteral(" дБ, напряжение на выходе ") + shot.voltageReadout +
                     QStringLiteral(" В"),
                 Align::Centre, 13);
}

// Each mark: its two times as lines down the screen, joined above it by a bracket that carries
// the label.
void DrawMarks(Painter& painter, const QRectF& screen, const ScopeShot& shot,
               const std::vector<TimeMark>& marks) {
    // The trace's time, as its synthesis takes it: (W - 2) / 6 columns per division.
    const double columnsPerDiv = (kScreenWidth - 2) / 6.0;
    // Marks follow the trace's scale, not the graticule's, so a mark at a whole division need not
    // fall on the dotted line. TimePerDiv must not be zero, and times are not clipped to the
    // screen.
    auto x = [&](double ms) {
        return screen.left() + (ms / shot.bench.TimePerDiv * columnsPerDiv + 0.5) * kZoom;
    };
    // With the band the screen starts at 126, the bracket at 118 and the label's baseline at 110;
    // without it the label would be at 76, on top of the heading's line at 72.
    const double bracket = screen.top() - 8;
    for (const TimeMark& m : marks) {
        const double a = x(m.from);
        const double b = x(m.to);
        for (const double at : {a, b}) {
            painter.Line(QPointF(at, bracket - 4), QPointF(at, screen.bottom()), kMark, 1.5,
                         Stroke::Dashed);
        }
        painter.Line(QPointF(a, bracket), QPointF(b, bracket), kMark, 2);
        painter.Text(QPointF((a + b) / 2, bracket - 8), m.label, Align::Centre, 13, true);
    }
}

}  // namespace

// Only the width sets the zoom, so the caller must give rect the screen's own proportions.
void DrawScreen(Painter& painter, const QRectF& rect, const ScopeShot& shot) {
    const double zoom = rect.width() / kScreenWidth;
    // Half a pixel is added to reach a pixel's centre: at zoom 2 column 0 lands 1 unit in, and
    // column -0.5 exactly on the edge, which is why the graticule lines start at -0.5.
    auto at = [&](double column, double row) {
        return QPointF(rect.left() + (column + 0.5) * zoom, rect.top() + (row + 0.5) * zoom);
    };
    painter.Fill(rect, kScreenColour);
    const QColor graticule(0, 0, 0);
    for (int i = 0; i <= 6; ++i) {
        const int column = i * (kScreenWidth / 6);
        painter.Line(at(column, -0.5), at(column, kScreenHeight - 0.5), graticule, zoom,
                     Stroke::Dotted);
    }
    for (int j = 0; j <= 4; ++j) {
        const int row = j * (kScreenHeight / 4);
        painter.Line(at(-0.5, row), at(kScreenWidth - 0.5, row), graticule, zoom, Stroke::Dotted);
    }
    QVector<QPointF> trace;
    trace.reserve(qsizetype(shot.points.size()) + 1);
    trace.push_back(at(0, kScreenHeight / 2));
    for (const TracePoint& p : shot.points) {
        trace.push_back(at(p.column, p.row));
    }
    painter.Polyline(trace, QColor(255, 255, 255), zoom);
}

// Pass true exactly when marks will be drawn: 660 x 604 instead of 660 x 570, matching the shift
// DrawAnnotatedScreen makes.
QSize AnnotatedSize(bool marked) {
    return marked ? kAnnotatedSize + QSize(0, int(kMarkBand)) : kAnnotatedSize;
}

void DrawAnnotatedScreen(Painter& painter, const BenchSettings& settings, int redraws,
                         const ScopeShot& shot, const QString& title,
                         const std::vector<TimeMark>& marks) {
    const double top = kTop + (marks.empty() ? 0 : kMarkBand);
    const QRectF screen(kLeft, top, kScreenWidth * kZoom, kScreenHeight * kZoom);
    DrawHeading(painter, settings, redraws, shot, title);
    // The screen goes before the marks, since its fill would hide their dashed lines.
    DrawScreen(painter, screen, shot);
    DrawScales(painter, screen, shot);
    DrawMarks(painter, screen, shot, marks);
}

QByteArray AnnotatedScreen(PictureFormat format, const BenchSettings& settings, int redraws,
                           const ScopeShot& shot) {
    return RenderPicture(format, kAnnotatedSize, 1.0, [&](Painter& painter) {
        DrawAnnotatedScreen(painter, settings, redraws, shot, QStringLiteral("Осциллограмма"));
    });
}

}  // namespace vetrel::lab
