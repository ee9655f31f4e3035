// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "model/bench_state.h"
#include "model/levels.h"
#include "model/trace.h"

namespace vetrel::model::testing {

inline constexpr std::int32_t kWidth = 273;  // the oscilloscope screen, pixels
inline constexpr std::int32_t kHeight = 193;

struct Setting {
    DeviceKind device = dkOff;
    SignalMode signal = smSine;
    std::int32_t input = 0;      // dB; -1000 with the generator off
    std::int32_t threshold = 0;  // dB
    std::int32_t noise = kSilence;
    std::int32_t frequency = 8000;
    double timePerDiv = 0.5;
    double voltsPerDiv = 1.0;
};

// A record as the main window has it after start-up and one tick's reading of the panel.
inline BenchState MakeBench(const Setting& s) {
    BenchState state{};
    StartUpBench(state, s.threshold);
    state.DeviceKind = s.device;
    state.SignalMode = s.signal;
    state.NoiseLevel = s.noise;
    state.InputLevel = s.input;
    state.Frequency = s.frequency;
    state.TimePerDiv = s.timePerDiv;
    state.VoltsPerDiv = s.voltsPerDiv;
    ComputeLevels(state);
    return state;
}

// One point of a redraw, with the envelope state that its column left.
struct Point {
    std::int32_t column;
    std::int32_t row;
    double envelopeOffset;
    double envelopeTarget;
};

inline std::vector<Point> Redraw(BenchState& state, NoiseGenerator& noise, std::int32_t W = kWidth,
                                 std::int32_t H = kHeight) {
    std::vector<Point> points;
    SynthesizeTrace(state, noise, W, H, [&](std::int32_t c, std::int32_t row) {
        points.push_back({c, row, state.EnvelopeOffset, state.EnvelopeTarget});
    });
    return points;
}

// The row of column c (1-based) of a full-width redraw.
inline std::int32_t RowAt(const std::vector<Point>& points, std::int32_t c) {
    return points.at(static_cast<std::size_t>(c - 1)).row;
}

}  // namespace vetrel::model::testing
