// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/bench_state.h"

namespace vetrel::model {

// The steady-state characteristic of the chosen device.
// Reads DeviceKind, InputLevel, Threshold, SignalMode, NoiseLevel; writes OutputLevel,
// OutputLevelLow and OutputVoltage, all three at every call.
void ComputeLevels(BenchState& state);

}  // namespace vetrel::model
