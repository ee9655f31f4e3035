// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>

#include <vector>

#include "lab/figures/drawing.h"
#include "lab/measurements/scope.h"
#include "lab/measurements/settings.h"

namespace vetrel::lab {

// The bench's screen colour (red 48, green 82, blue 54), its graticule and its trace.
const QColor kScreenColour(48, 82, 54);

// The screen of `shot` drawn as vectors over `rect` (kScreenWidth x kScreenHeight pixels of the
// bench, each rect.width() / kScreenWidth units): its colour, the dotted graticule and the
// trace joined from the zero line's left end through the points, as the bench draws them.
void DrawScreen(Painter& painter, const QRectF& rect, const ScopeShot& shot);

// A span of time marked over the screen: where a time is read, from `from` to `to` ms after the
// screen's left edge, named by `label`.
struct TimeMark {
    double from;
    double to;
    QString label;
};

// The picture for a handout: the screen at twice its size, framed by the graticule's scales
// (ms under the vertical lines, V beside the horizontal ones), the settings above it and the
// readouts below; AnnotatedSize(marked) units, a band above the screen for the marks.
constexpr QSize kAnnotatedSize(660, 570);
QSize AnnotatedSize(bool marked);
void DrawAnnotatedScreen(Painter& painter, const BenchSettings& settings, int redraws,
                         const ScopeShot& shot, const QString& title,
                         const std::vector<TimeMark>& marks = {});
QByteArray AnnotatedScreen(PictureFormat format, const BenchSettings& settings, int redraws,
                           const ScopeShot& shot);

}  // namespace vetrel::lab
