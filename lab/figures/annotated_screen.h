// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include "lab/figures/drawing.h"
#include "lab/measurements/scope.h"
#include "lab/measurements/settings.h"

namespace vetrel::lab {

// The picture for a handout: the screen at twice its size, framed by the graticule's scales
// (ms under the vertical lines, V beside the horizontal ones), the settings above it and the
// readouts below; kAnnotatedSize units.
constexpr QSize kAnnotatedSize(660, 570);
void DrawAnnotatedScreen(Painter& painter, const BenchSettings& settings, int redraws,
                         const ScopeShot& shot, const QString& title);
QByteArray AnnotatedScreen(PictureFormat format, const BenchSettings& settings, int redraws,
                           const ScopeShot& shot);

}  // namespace vetrel::lab
