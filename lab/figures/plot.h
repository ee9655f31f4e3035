// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QSize>
#include <QString>

#include <vector>

#include "lab/figures/drawing.h"
#include "lab/measurements/characteristic.h"

namespace vetrel::lab {

// The plot's nominal size: pixels of a PNG, units of an SVG, points of a PDF page.
constexpr QSize kPlotSize(800, 560);

// Amplitude characteristics drawn as output level against input level, both in dB on equal
// scales (a decibel is as long across as up, so a slope of 4:1 or 1:4 looks as it is), with a
// grid, the numbered axes and their Russian labels, a dashed 1:1 line (output equal to input),
// the threshold of the devices that have one as a dashed line across the input axis, a legend
// and the title. Several characteristics share one plot. Levels at or below -200 dB, which the
// level readout shows as "-inf", are left out of the curves. Numbers on the axes use
// QLocale()'s decimal separator.
void DrawCharacteristics(Painter& painter, const std::vector<Characteristic>& curves, QSize size);

// A student's readings of a characteristic (input level, output level, both dB), drawn over
// the model's curves as marks without a line: a ring where a reading is right, a red cross where
// it is off. Readings far outside the curves' ranges (more than 10 dB) are left out of the
// frame, which the curves fix.
struct MeasuredPoints {
    std::vector<QPointF> right;
    std::vector<QPointF> off;
};
void DrawCharacteristics(Painter& painter, const std::vector<Characteristic>& curves, QSize size,
                         const MeasuredPoints& measured);

// The plot in `format`; a PNG is `size` in pixels. PNG and PDF need a QGuiApplication.
QByteArray CharacteristicPlot(const std::vector<Characteristic>& curves, PictureFormat format,
                              QSize size = kPlotSize);
QByteArray CharacteristicSvg(const Characteristic& characteristic);
QByteArray CharacteristicPng(const Characteristic& characteristic);

// The axis labels, for the texts and the tests.
QString InputAxisLabel();
QString OutputAxisLabel();

}  // namespace vetrel::lab
