#include "model/bench_state.h"

namespace vetrel::model {

void StartUpBench(BenchState& state, std::int32_t threshold) {
    state.DeviceKind = dkOff;
    state.PulsePeriod = 2.0;
    state.NoiseLevel = kSilence;
    state.SignalMode = smSine;
    state.Threshold = threshold;
}

}  // namespace vetrel::model
