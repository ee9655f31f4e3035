// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "model/bench_state.h"
#include "model/panel.h"

namespace vetrel::model {

// The readings of a tick, in the tick's order, and the levels computed from them:
// InputLevel := `level` (dB), replaced by -1000 while the signal is off; Frequency :=
// `frequency` (Hz); TimePerDiv := TimePerDivAt(`timeBasePosition`) (ms per division);
// VoltsPerDiv := VoltsPerDivAt(`sensitivityPosition`) (V per division); then ComputeLevels.
// `timeBasePosition` is 1 to 5 and `sensitivityPosition` 1 to 3, the ranges of the two track
// bars. Reads SignalMode, DeviceKind, Threshold and NoiseLevel of `bench` and writes the four
// readings and the three computed levels.
void ApplyPanelReadings(BenchState& bench, std::int32_t level, std::int32_t frequency,
                        int timeBasePosition, int sensitivityPosition);

// A tick's readings of the controls of `settings` (level, frequency and the two track bars).
void ReadPanel(BenchState& bench, const PanelSettings& settings);

}  // namespace vetrel::model
