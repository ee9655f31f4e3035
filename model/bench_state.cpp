// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bench_state.h"

namespace vetrel::model {

void StartUpBench(BenchState& state, const std::function<std::int32_t()>& readThreshold) {
    state.DeviceKind = kStartDevice;
    state.PulsePeriod = kStartPulsePeriod;
    state.NoiseLevel = kSilence;
    state.SignalMode = kStartSignal;
    state.Threshold = readThreshold();
}

void StartUpBench(BenchState& state, std::int32_t threshold) {
    StartUpBench(state, [threshold] { return threshold; });
}

}  // namespace vetrel::model
