// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <span>

#include "model/bench_state.h"

namespace vetrel::lab {

// The settings of the panel that a command applies, as the student would set them: the
// switches of the block diagram, the generator's spin edits, the threshold and the two track
// bars. The defaults are the bench right after start-up.
struct BenchSettings {
    model::DeviceKind device = model::dkOff;
    model::SignalMode signal = model::smSine;
    bool noise = false;
    std::int32_t level = 0;         // dB, -99..40 (the generator's level)
    std::int32_t frequency = 8000;  // Hz, 20..20000
    std::int32_t threshold = 0;     // dB, -40..40
    int timeBasePosition = 3;       // 1..5: 0.1, 0.25, 0.5, 1.0, 1.5 ms per division
    int sensitivityPosition = 2;    // 1..3: 0.5, 1.0, 2.0 V per division
};

// The bench after start-up with `settings` switched and set on the panel (device, signal,
// noise, threshold), before the first tick.
model::BenchState StartBench(const BenchSettings& settings);

// One tick's readings and levels for `settings`, in the main window's order.
void ReadPanel(model::BenchState& bench, const BenchSettings& settings);

// Names on the command line and in the texts.
QString DeviceOptionName(model::DeviceKind device);  // "limiter", "compressor", ...
QString DeviceTitle(model::DeviceKind device);       // "ограничитель уровня", ...
QString SignalTitle(model::SignalMode signal);  // "синус", "радиоимпульс", ...
// The six devices in the order of the block diagram's device column.
std::span<const model::DeviceKind> Devices();

// The panel's ranges.
constexpr std::int32_t kLowestLevel = -99;
constexpr std::int32_t kHighestLevel = 40;
constexpr std::int32_t kLowestFrequency = 20;
constexpr std::int32_t kHighestFrequency = 20000;
constexpr std::int32_t kLowestThreshold = -40;
constexpr std::int32_t kHighestThreshold = 40;

// The volts per division of a sensitivity position, as a tick computes them.
double VoltsPerDivAt(int sensitivityPosition);

}  // namespace vetrel::lab
