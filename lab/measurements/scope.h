// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

#include "lab/measurements/settings.h"
#include "model/bench_state.h"

namespace vetrel::lab {

// The main window's oscilloscope screen, in pixels.
constexpr int kScreenWidth = 273;
constexpr int kScreenHeight = 193;

struct TracePoint {
    std::int32_t column;
    std::int32_t row;
};

struct ScopeShot {
    QImage screen;                   // 273 x 193, Format_RGB32, as the last redraw left it
    std::vector<TracePoint> points;  // the last redraw's points, columns 1 to 271
    model::BenchState bench;         // after the last redraw
    QString levelReadout;            // the two readouts of the last tick, as the panel shows them
    QString voltageReadout;
};

// The bench started up with `settings`, then `redraws` ticks (1 or more), each reading the
// panel, computing the levels and redrawing the screen; the envelope and the noise generator
// carry over from tick to tick as on the bench.
ScopeShot RunScope(const BenchSettings& settings, int redraws);

// The screen as a PNG file's bytes.
QByteArray ScreenPng(const QImage& screen);

// The points as CSV (RFC 4180): column, its time from the screen's left edge in ms, row, and
// the voltage it stands for at the sensitivity, in V to 0.0001 V.
QByteArray PointsCsv(const ScopeShot& shot);

// The voltage that a point's row stands for: its distance from the zero line in divisions
// (48 rows each on the 193-row screen) times the volts per division.
double PointVoltage(std::int32_t row, double voltsPerDiv);

// Device, signal with its level and frequency, threshold and noise generator, in one line.
QString ScopeSettingsLine(const BenchSettings& settings);

// The summary printed after the picture: settings and readouts, one line each.
QString ScopeSummary(const BenchSettings& settings, int redraws, const ScopeShot& shot);

}  // namespace vetrel::lab
