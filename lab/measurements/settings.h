// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <span>

#include "model/bench_state.h"
#include "model/panel.h"
#include "model/panel_readings.h"

namespace vetrel::lab {

// The settings of the panel that a command applies, as the student would set them, and the
// panel's rules: the model's (model/panel.h), in the lab's words.
using BenchSettings = model::PanelSettings;

// The bench after start-up with `settings` switched and set on the panel (device, signal,
// noise, threshold), before the first tick.
inline model::BenchState StartBench(const BenchSettings& settings) {
    return model::SetUpBench(settings);
}

// One tick's readings and levels for `settings`, in the main window's order.
using model::ReadPanel;

// Names on the command line and in the texts.
QString DeviceOptionName(model::DeviceKind device);  // "limiter", "compressor", ...
QString DeviceTitle(model::DeviceKind device);       // "ограничитель уровня", ...
QString SignalTitle(model::SignalMode signal);  // "синус", "радиоимпульс", ...
// The six devices in the order of the block diagram's device column.
std::span<const model::DeviceKind> Devices();

// The panel's ranges and the volts per division of a sensitivity position.
using model::kHighestFrequency;
using model::kHighestLevel;
using model::kHighestThreshold;
using model::kLowestFrequency;
using model::kLowestLevel;
using model::kLowestThreshold;
using model::VoltsPerDivAt;

}  // namespace vetrel::lab
