// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/bench_state.h"

namespace vetrel::model {

void StartUpBench(BenchState& state, const std::function<std::int32_t()>& readThreshold) {
    state.DeviceKind = dkOff;
    state.PulsePeriod = 2.0;
    state.NoiseLevel = kSilence;
    state.SignalMode = smSine;
    state.Threshold = readThreshold();
}

void StartUpBench(BenchState& state, std::int32_t threshold) {
    StartUpBench(state, [threshold] { return threshold; });
}

}  // namespace vetrel::model
