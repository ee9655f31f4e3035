// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "model/bench_state.h"

namespace vetrel::testing {

// The bench as start-up leaves it, before the first tick: device off, sine, the noise generator
// off (-1000 dB), a 2 ms pulse period, the threshold its control holds, and zero in the levels,
// the generator's frequency, the readouts and the scales, which the first tick fills.
inline void ExpectStartUpState(const model::BenchState& state, std::int32_t threshold) {
    EXPECT_EQ(state.DeviceKind, model::dkOff);
    EXPECT_EQ(state.SignalMode, model::smSine);
    EXPECT_EQ(state.NoiseLevel, -1000);
    EXPECT_EQ(state.PulsePeriod, 2.0);
    EXPECT_EQ(state.Threshold, threshold);
    EXPECT_EQ(state.InputLevel, 0);
    EXPECT_EQ(state.OutputLevel, 0.0);
    EXPECT_EQ(state.EnvelopeTarget, 0.0);
    EXPECT_EQ(state.Frequency, 0);
    EXPECT_EQ(state.OutputVoltage, 0.0);
    EXPECT_EQ(state.TimePerDiv, 0.0);
    EXPECT_EQ(state.VoltsPerDiv, 0.0);
}

}  // namespace vetrel::testing
