#pragma once

#include <cstdint>
#include <functional>

#include "model/bench_state.h"

namespace vetrel::model {

// The noise's random generator: state 0 at start, never seeded; each draw sets
// state := state * 134775813 + 1 (mod 2^32) and returns state / 2^32, in [0, 1).
class NoiseGenerator {
public:
    double Next() {
        state_ = state_ * 134775813u + 1u;
        return static_cast<double>(state_) / 4294967296.0;
    }
    std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_ = 0;
};

// 1 if x > 0, 0 if x == 0, -1 if x < 0.
std::int8_t SignOf(double x);

// Receives each point of the trace: column c (1 to W - 2, in order) and its row (rows count
// downward from the screen's top edge).
using TraceSink = std::function<void(std::int32_t c, std::int32_t row)>;

// Synthesises one redraw of the oscilloscope trace on a W x H screen.
// Reads DeviceKind, SignalMode, InputLevel, Threshold, NoiseLevel, Frequency, PulsePeriod,
// TimePerDiv, VoltsPerDiv, OutputLevel, OutputLevelLow and EnvelopeTarget; writes
// EnvelopeOffset (every redraw) and EnvelopeTarget (radio pulse only). Draws from `noise` once
// per column that gets noise and nowhere else. Yields no points when W - 2 <= 0.
void SynthesizeTrace(BenchState& state, NoiseGenerator& noise, std::int32_t W, std::int32_t H,
                     const TraceSink& sink);

}  // namespace vetrel::model
