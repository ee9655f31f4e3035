// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <sstream>
#include <string>

#include "bench_fixture.h"

namespace vetrel::model {
namespace {

using testing::kHeight;
using testing::kWidth;
using testing::MakeBench;
using testing::Setting;

constexpr int kColumns = kWidth - 2;
constexpr int kMiddle = kHeight / 2;

// Everything the panel can hand the model: the generator's level as typed (-99..999) or -1000
// while it is off, the frequency as typed (six characters), the threshold's steps, both noise
// states, the five time bases and three sensitivities. The big ranges are stepped coarsely;
// every boundary is in.
// -999..-100 cannot be typed (three characters) but is stepped through all the same.
const std::int32_t kInputLevels[] = {-1000, -999, -500, -200, -99, -98, -40, -6,  0,   1,
                                     38,    40,   41,   76,   152, 302, 346, 500, 998, 999};
const std::int32_t kFrequencies[] = {-99999, -8000, -1, 0, 1, 20, 8000, 20000, 999999};
const std::int32_t kThresholds[] = {-40, -39, -10, -1, 0, 1, 39, 40};
const DeviceKind kDevices[] = {dkLimiter,     dkCompressor, dkExpander,
                               dkPeakClipper, dkCompander,  dkOff};
const SignalMode kSignals[] = {smSine, smRadioPulse, smOff};
const std::int32_t kNoiseLevels[] = {kSilence, kNoiseOn};
const double kVoltsPerDiv[] = {0.5, 1.0, 2.0};
// Envelope targets that a previous radio-pulse redraw can hand on: the extremes of the levels
// (the expander's low phase at -1000 dB, its high phase at 999 dB); 0 keeps what the previous
// point left.
const double kHandedOn[] = {0.0, -4024.0, 3996.0};

std::string Describe(const Setting& s, double handedOn) {
    std::ostringstream out;
    out << "device " << int{s.device} << " signal " << int{s.signal} << " input " << s.input
        << " threshold " << s.threshold << " noise " << s.noise << " frequency " << s.frequency
        << " tpd " << s.timePerDiv << " vpd " << s.voltsPerDiv << " handed-on target " << handedOn;
    return out.str();
}

// What must hold for one redraw; the first broken rule, or an empty string.
std::string Check(const Setting& s, BenchState& state, NoiseGenerator& noise,
                  NoiseGenerator& expectedNoise) {
    if (!std::isfinite(state.OutputLevel) || !std::isfinite(state.OutputLevelLow) ||
        !std::isfinite(state.OutputVoltage) || !(state.OutputVoltage > 0.0)) {
        return "levels not finite";
    }

    std::array<std::int32_t, kColumns> rows{};
    int next = 1;
    bool ordered = true;
    SynthesizeTrace(state, noise, kWidth, kHeight, [&](std::int32_t c, std::int32_t row) {
        if (c != next || c > kColumns) {
            ordered = false;
            return;
        }
        rows[static_cast<std::size_t>(c - 1)] = row;
        ++next;
    });
    if (!ordered || next != kColumns + 1) {
        return "columns not 1 to 271 in order";
    }
    if (!std::isfinite(state.EnvelopeOffset) || !std::isfinite(state.EnvelopeTarget)) {
        return "envelope not finite";
    }

    const bool noiseAdded =
        s.noise > kNoiseOnAbove && (s.device == dkCompander || s.device == dkOff);
    if (noiseAdded) {
        for (int i = 0; i < kColumns; ++i) {
            expectedNoise.Next();
        }
    }
    if (noise.state() != expectedNoise.state()) {
        return "noise drawn where none is added, or not once per column";
    }

    const bool silent = s.signal == smOff || s.frequency == 0;
    const double noisePeak = (s.device == dkCompander ? 5.0 : 30.0) / s.voltsPerDiv;
    // The level of a sine when it is known without the settling: the steady level of a
    // regulator, the generator's level for the rest (the peak clipper's cut aside).
    const bool knownLevel = s.signal == smSine && s.device != dkPeakClipper;
    const double level =
        (s.device == dkLimiter || s.device == dkCompressor || s.device == dkExpander)
            ? state.OutputLevel
            : s.input;

    for (int c = 1; c <= kColumns; ++c) {
        const std::int32_t row = rows[static_cast<std::size_t>(c - 1)];
        const std::int64_t up = kMiddle - std::int64_t{row};
        if (silent) {
            if (!noiseAdded && up != 0) {
                return "silent trace off the middle row in column " + std::to_string(c);
            }
            if (noiseAdded && std::abs(static_cast<double>(up)) > std::rint(noisePeak)) {
                return "noise beyond its peak in column " + std::to_string(c);
            }
            continue;
        }
        const double sample =
            std::sin(c / 271.0 * 96 * std::numbers::pi * s.frequency / 8000 * s.timePerDiv);
        const int side = (sample > 0) - (sample < 0);
        if (!noiseAdded && up != 0 && (up > 0 ? 1 : -1) != side) {
            return "point on the wrong side of the middle in column " + std::to_string(c);
        }
        if (knownLevel && side != 0) {
            // log10 of the ideal offset in pixels: 47.75 x 10^(L/20) x |s| x 0.775 / V.
            const double magnitude =
                std::log10(47.75 * std::abs(sample) * 0.775 / s.voltsPerDiv) + level / 20;
            if (magnitude > 4) {
                const double least = std::min(0.5 * std::pow(10.0, magnitude), 4e8);
                if (static_cast<double>(up) * side < least) {
                    return "far point not far off the screen in column " + std::to_string(c);
                }
            }
        }
    }
    return {};
}

TEST(TraceSweep, EveryInputThePanelCanGive) {
    NoiseGenerator noise;          // one generator for the whole sweep, as in the program
    NoiseGenerator expectedNoise;  // advanced 271 draws for each redraw that adds noise
    double carried = 0.0;          // EnvelopeTarget handed from point to point
    int failures = 0;
    long points = 0;
    for (DeviceKind device : kDevices) {
        for (SignalMode signal : kSignals) {
            for (std::int32_t noiseLevel : kNoiseLevels) {
                for (double timePerDiv : TimeBaseTable) {
                    if (timePerDiv == 0.0) {
                        continue;  // the table's unused element 0
                    }
                    for (double voltsPerDiv : kVoltsPerDiv) {
                        for (std::int32_t frequency : kFrequencies) {
                            for (std::int32_t input : kInputLevels) {
                                const Setting s{
                                    .device = device,
                                    .signal = signal,
                                    .input = input,
                                    .threshold = kThresholds[points % std::size(kThresholds)],
                                    .noise = noiseLevel,
                                    .frequency = frequency,
                                    .timePerDiv = timePerDiv,
                                    .voltsPerDiv = voltsPerDiv,
                                };
                                BenchState state = MakeBench(s);
                                const double prior = kHandedOn[points % std::size(kHandedOn)];
                                state.EnvelopeTarget = prior == 0.0 ? carried : prior;
                                const double handedOn = state.EnvelopeTarget;
                                const std::string broken = Check(s, state, noise, expectedNoise);
                                carried = state.EnvelopeTarget;
                                ++points;
                                if (!broken.empty()) {
                                    ADD_FAILURE() << broken << ": " << Describe(s, handedOn);
                                    if (++failures == 20) {
                                        return;
                                    }
                                    // Keep the reference in step after a miscount.
                                    expectedNoise = noise;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(points, 6L * 3 * 2 * 5 * 3 * 9 * 20);
}

}  // namespace
}  // namespace vetrel::model
