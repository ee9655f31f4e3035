// SPDX-License-Identifier: GPL-3.0-or-later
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
// downward from the screen's top edge). When it is called, EnvelopeOffset and EnvelopeTarget
// hold what that column left. The redraw reads the record's settings once, at its start.
using TraceSink = std::function<void(std::int32_t c, std::int32_t row)>;

// Synthesises one redraw of the oscilloscope trace on a W x H screen.
// Reads DeviceKind, SignalMode, InputLevel, Threshold, NoiseLevel, Frequency, PulsePeriod,
// TimePerDiv, VoltsPerDiv, OutputLevel, OutputLevelLow and EnvelopeTarget; writes
// EnvelopeOffset (every redraw) and EnvelopeTarget (radio pulse only). Draws from `noise` once
// per column that gets noise and nowhere else. Yields no points when W - 2 <= 0.
// A gain that overflows to infinity times a sample of 0 (or a screen of height 2) is an
// amplitude of 0, never NaN; every level written stays finite for every setting the panel can
// produce.
//
// The amplitude A, the clip amplitude, the vertical offset y and the row are signed 32-bit
// pixels, exact wherever they fit in that range; sums are formed in 64 bits. Only a value that
// would leave the range (the expander from about 38 dB at 0.5 V per division, a generator level
// typed past the panel's range; amplitudes reach about 10^201 pixels) is saturated to the nearer
// 32-bit limit, at its rounding or its sum, so such a point lies at least 8 x 10^8 rows off a
// 193-pixel screen, on its own side, and never wraps onto it.
void SynthesizeTrace(BenchState& state, NoiseGenerator& noise, std::int32_t W, std::int32_t H,
                     const TraceSink& sink);

}  // namespace vetrel::model
