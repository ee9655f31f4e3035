// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bench_fixture.h"
#include "tests/support/table_rows.h"

namespace vetrel::model {
namespace {

using vetrel::testing::PrintTo;

using testing::kHeight;
using testing::kWidth;
using testing::MakeBench;
using testing::Point;
using testing::Redraw;
using testing::RowAt;
using testing::Setting;

// The sample of column c on the 273-pixel screen, as the waveform step forms it.
double Sample(int c, double frequency, double timePerDiv) {
    return std::sin(c / 271.0 * 96 * std::numbers::pi * frequency / 8000 * timePerDiv);
}

// ---- Rows of fixed settings, on the 273 x 193 screen at 8000 Hz and 0.5 ms per division ----

struct RowsCase {
    const char* name;
    Setting setting;
    std::vector<std::pair<int, int>> rows;  // (column, row)
};

class TraceRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(TraceRows, FirstRedrawOfTheRun) {
    const RowsCase& c = GetParam();
    BenchState state = MakeBench(c.setting);
    NoiseGenerator noise;
    const std::vector<Point> points = Redraw(state, noise);
    ASSERT_EQ(points.size(), 271u);
    for (const auto& [column, row] : c.rows) {
        EXPECT_EQ(RowAt(points, column), row) << "column " << column;
    }
}

const RowsCase kRowsCases[] = {
    // The start-up state: a 0 dB sine, A = Round(47.75 s), y = Round(0.775 A).
    {"start_up_sine",
     {},
     {{1, 77}, {2, 63}, {3, 59}, {4, 67}, {5, 83}, {6, 103}, {7, 122}, {8, 132}, {271, 96}}},
    // A_clip = 15: |A| above it becomes 15, y = 12.
    {"peak_clipper_cuts_at_15",
     {.device = dkPeakClipper, .threshold = -10},
     {{1, 84}, {2, 84}, {3, 84}, {4, 84}, {5, 84}, {6, 103}, {7, 108}, {8, 108}}},
    // A_clip = 17: column 5 (A = 17) is kept; column 12 (A = 18, y would be 14) is cut to 17.
    {"peak_clipper_keeps_equal_cuts_one_more",
     {.device = dkPeakClipper, .threshold = -9},
     {{5, 83}, {12, 83}}},
    // r = 2.33e-10, 0.031380, 0.861048, 0.202581, 0.272921 give noise -30, -28, 22, -18, -14
    // over the signal's y of 2, 3, 4, 3, 2.
    {"noise_on_plain_channel",
     {.device = dkOff, .input = -20, .noise = kNoiseOn},
     {{1, 124}, {2, 121}, {3, 70}, {4, 111}, {5, 108}}},
    // The same draws through the compander's channel: -5, -5, 4, -3, -2.
    {"noise_on_compander",
     {.device = dkCompander, .input = -20, .noise = kNoiseOn},
     {{1, 99}, {2, 98}, {3, 88}, {4, 96}, {5, 96}}},
    // The noise alone while the generator is off.
    {"noise_alone_generator_off",
     {.device = dkOff, .signal = smOff, .input = -1000, .noise = kNoiseOn},
     {{1, 126}, {2, 124}, {3, 74}, {4, 114}, {5, 110}}},
    // At 0.5 V per division exact halves go to the even neighbour: A = 10 (column 73) gives
    // 15.5 -> 16, A = 30 (column 27) 46.5 -> 46, A = -30 (column 123) -46.5 -> -46.
    {"halves_to_even", {.voltsPerDiv = 0.5}, {{73, 80}, {27, 50}, {123, 142}}},

    // Beyond 2^30 and up to the 32-bit limits every value is exact. Rows worked by hand from the
    // steps in double arithmetic.
    // The expander at 37 dB: L = 148 dB, g = 10^7.4; column 2 has A = 1,075,860,369,
    // y = Round(A x 0.3875) = 416,895,893.
    {"expander_37_db_sine_exact",
     {.device = dkExpander, .input = 37, .voltsPerDiv = 2.0},
     {{1, -245481612}, {2, -416895797}, {3, -462522826}, {7, 318005038}, {8, 449056673}}},
    // The same with the radio pulse: L climbs from 7.5 dB toward 148 dB, then falls toward
    // 124 dB in the low phase. Column 88: L = 147.488 dB, A = -1,089,079,744.
    {"expander_37_db_pulse_exact",
     {.device = dkExpander, .signal = smRadioPulse, .input = 37, .voltsPerDiv = 2.0},
     {{1, 84},
      {2, -12},
      {60, -298954881},
      {88, 422018497},
      {91, -67682888},
      {181, -6448066},
      {250, -350709733}}},
    // The plain channel at a typed 150 dB with the noise on, 0.5 V per division: y up to
    // 2,099,363,279 is exact with its noise; column 3's y (Round(2.33 x 10^9)) and column 8's
    // saturate at 2^31 - 1 and -2^31, the noise then cannot bring them back into the range, and
    // 96 + 2^31 saturates again.
    {"plain_channel_typed_150_db_noise",
     {.device = dkOff, .input = 150, .noise = kNoiseOn, .voltsPerDiv = 0.5},
     {{1, -1236172483},
      {2, -2099363183},
      {3, -2147483551},
      {5, -823111621},
      {7, 1601378129},
      {8, 2147483647}}},
    // The expander at 40 dB (160 dB): A leaves the range in most columns and saturates; at
    // 2 V per division y = Round(0.3875 (2^31 - 1)) = 832,149,913 and Round(-0.3875 x 2^31).
    {"expander_40_db_saturates",
     {.device = dkExpander, .input = 40, .voltsPerDiv = 2.0},
     {{1, -832149817}, {5, -650726873}, {6, 362292923}, {8, 832150010}}},
};

INSTANTIATE_TEST_SUITE_P(Examples, TraceRows, ::testing::ValuesIn(kRowsCases),
                         vetrel::testing::RowName());

// ---- Settling of the compressor with the radio pulse ----

// The first column c from which the envelope offset stops moving: the level has arrived.
int SnapColumn(const std::vector<Point>& points, int from, int to) {
    for (int c = from; c < to; ++c) {
        if (points[c].envelopeOffset == points[c - 1].envelopeOffset &&
            points[c - 1].envelopeOffset != points[c - 2].envelopeOffset) {
            return c;
        }
    }
    return -1;
}

TEST(TraceSettling, CompressorRadioPulseOvershootsAndSettles) {
    BenchState state = MakeBench({.device = dkCompressor, .signal = smRadioPulse});
    ASSERT_EQ(state.OutputLevel, 0.0);
    ASSERT_EQ(state.OutputLevelLow, -1.5);
    NoiseGenerator noise;
    const std::vector<Point> first = Redraw(state, noise);
    ASSERT_EQ(first.size(), 271u);

    // Column 1: the offset starts at 6 and takes one settling step; the sample is halved.
    EXPECT_EQ(first[0].envelopeTarget, 0.0);
    EXPECT_EQ(first[0].envelopeOffset, 6.09375);
    EXPECT_EQ(RowAt(first, 1), 77);
    // Column 2: L = 5.71289 (B = 0, so the offset is L).
    EXPECT_NEAR(first[1].envelopeOffset, 5.71289, 5e-6);
    EXPECT_EQ(RowAt(first, 2), 32);
    // Arrives at 0 dB in column 85 and at -1.5 dB in column 170.
    EXPECT_EQ(SnapColumn(first, 2, 91), 85);
    EXPECT_EQ(SnapColumn(first, 92, 181), 170);
    // Column 91 starts the low phase: L = -6.06681 = B + offset with B = -6, s not yet halved.
    EXPECT_EQ(first[90].envelopeTarget, -1.5);
    EXPECT_NEAR(first[90].envelopeOffset, -0.06681, 5e-6);
    EXPECT_EQ(RowAt(first, 91), 89);
    // Column 181 starts a high phase: L = 4.56587, s halved once more.
    EXPECT_EQ(first[180].envelopeTarget, 0.0);
    EXPECT_NEAR(first[180].envelopeOffset, 4.56587, 5e-6);
    EXPECT_EQ(RowAt(first, 181), 91);
    EXPECT_EQ(state.EnvelopeTarget, -1.5);

    // The next redraw starts from the low phase handed on: offset 4.5, L = 4.59375 in
    // column 1, so A = Round(47.75 x 10^(4.59375/20) x 0.26409) = 21, y = 16.
    const std::vector<Point> second = Redraw(state, noise);
    EXPECT_EQ(second[0].envelopeOffset, 4.59375);
    EXPECT_EQ(RowAt(second, 1), 80);
}

// ---- What successive radio-pulse redraws hand on, at each time base ----

struct HandOnCase {
    const char* name;
    double timePerDiv;
    std::vector<std::pair<int, bool>> changes;  // (column, high) where the phase turns
};

class EnvelopeHandOn : public ::testing::TestWithParam<HandOnCase> {};

TEST_P(EnvelopeHandOn, PhaseChangesAndTargetOfTheLastColumn) {
    const HandOnCase& c = GetParam();
    // The compressor at 0 dB: the high phase's target is 0, the low phase's -1.5.
    BenchState state =
        MakeBench({.device = dkCompressor, .signal = smRadioPulse, .timePerDiv = c.timePerDiv});
    state.EnvelopeTarget = 12.25;  // no phase sets this, so column 1 shows as a change
    NoiseGenerator noise;
    const std::vector<Point> points = Redraw(state, noise);
    ASSERT_EQ(points.size(), 271u);

    std::vector<std::pair<int, bool>> changes;
    double target = 12.25;
    for (const Point& p : points) {
        if (p.envelopeTarget != target) {
            target = p.envelopeTarget;
            changes.emplace_back(p.column, target == 0.0);
        }
    }
    EXPECT_EQ(changes, c.changes);
    const double handedOn = c.changes.back().second ? 0.0 : -1.5;
    EXPECT_EQ(state.EnvelopeTarget, handedOn);

    // The next redraw begins as if a high phase followed a low phase settled there:
    // offset E - I + 6 at set-up, and E + 6 + (OutputLevel - OutputLevelLow) / 8 x TimePerDiv
    // after column 1's settling step (which does not snap: L = -1.5 lies 1.5 dB from 0).
    const std::vector<Point> next = Redraw(state, noise);
    EXPECT_EQ(next[0].envelopeOffset, handedOn + 6 + 1.5 / 8 * c.timePerDiv);
    Redraw(state, noise, 2, kHeight);
    EXPECT_EQ(state.EnvelopeOffset, state.EnvelopeTarget + 6);
}

const HandOnCase kHandOnCases[] = {
    {"tpd_0_1", 0.1, {{1, true}}},
    {"tpd_0_25", 0.25, {{1, true}, {181, false}}},
    {"tpd_0_5", 0.5, {{1, true}, {91, false}, {181, true}, {271, false}}},
    {"tpd_1_0",
     1.0,
     {{1, true}, {46, false}, {91, true}, {136, false}, {181, true}, {226, false}, {271, true}}},
    {"tpd_1_5",
     1.5,
     {{1, true},
      {31, false},
      {61, true},
      {91, false},
      {121, true},
      {151, false},
      {181, true},
      {211, false},
      {241, true},
      {271, false}}},
};

INSTANTIATE_TEST_SUITE_P(TimeBases, EnvelopeHandOn, ::testing::ValuesIn(kHandOnCases),
                         vetrel::testing::RowName());

// ---- The halving follows the pulse's phase one column late ----

TEST(TraceHalving, FollowsThePhaseOneColumnLate) {
    // The plain channel at 0 dB, 1 V per division: row = 96 - Round(0.775 Round(47.75 s k)).
    // At 0.5 ms per division the phase is high in columns 1-90 and 181-270, low in 91-180 and
    // 271; k = 1/2 in column 1 and in the column after each low one.
    auto row = [](int c, double k) {
        return 96 -
               static_cast<int>(std::rint(0.775 * std::rint(47.75 * Sample(c, 8000, 0.5) * k)));
    };
    BenchState state = MakeBench({.device = dkOff, .signal = smRadioPulse});
    NoiseGenerator noise;
    const std::vector<Point> points = Redraw(state, noise);
    ASSERT_EQ(points.size(), 271u);
    for (int c = 1; c <= 271; ++c) {
        const bool halved = c == 1 || (c >= 92 && c <= 181);
        EXPECT_EQ(RowAt(points, c), row(c, halved ? 0.5 : 1.0)) << "column " << c;
    }
    // The columns next to each change tell full from half, so the lag is visible.
    for (int c : {1, 91, 92, 181, 182}) {
        EXPECT_NE(row(c, 0.5), row(c, 1.0)) << "column " << c;
    }

    // The level limiter at its threshold does not settle: the same rows, offset untouched.
    BenchState limiter =
        MakeBench({.device = dkLimiter, .signal = smRadioPulse, .input = -3, .threshold = -3});
    BenchState plain = MakeBench({.device = dkOff, .signal = smRadioPulse, .input = -3});
    limiter.EnvelopeTarget = 4.0;
    const std::vector<Point> limited = Redraw(limiter, noise);
    const std::vector<Point> unlimited = Redraw(plain, noise);
    for (int c = 1; c <= 271; ++c) {
        ASSERT_EQ(RowAt(limited, c), RowAt(unlimited, c)) << "column " << c;
    }
    EXPECT_EQ(limiter.EnvelopeOffset, 4.0 + 3 + 6);
}

// ---- Sine mode: the steady level from column 1, whatever the envelope holds ----

TEST(TraceSine, CompressorAndExpanderShowTheSteadyLevel) {
    struct Case {
        DeviceKind device;
        std::int32_t input;
        std::int32_t steady;  // OutputLevel: 8 / 4 and 4 x -2
    };
    for (const Case& c : {Case{dkCompressor, 8, 2}, Case{dkExpander, -2, -8}}) {
        BenchState regulated = MakeBench({.device = c.device, .input = c.input});
        regulated.EnvelopeTarget = -40.0;
        BenchState plain = MakeBench({.device = dkOff, .input = c.steady});
        NoiseGenerator noise;
        const std::vector<Point> a = Redraw(regulated, noise);
        const std::vector<Point> b = Redraw(plain, noise);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].row, b[i].row) << "device " << int{c.device} << " column " << i + 1;
        }
    }
}

// ---- The noise generator ----

TEST(TraceNoise, DrawsOnlyInColumnsThatGetNoise) {
    // The first draws of every run.
    NoiseGenerator fresh;
    const double firstDraws[] = {2.33e-10, 0.031380, 0.861048, 0.202581, 0.272921};
    EXPECT_NEAR(fresh.Next(), firstDraws[0], 0.005e-10);
    for (int i = 1; i < 5; ++i) {
        EXPECT_NEAR(fresh.Next(), firstDraws[i], 5e-7) << "draw " << i + 1;
    }

    NoiseGenerator after271;  // where one noisy redraw leaves the generator
    for (int i = 0; i < 271; ++i) {
        after271.Next();
    }
    for (DeviceKind device :
         {dkLimiter, dkCompressor, dkExpander, dkPeakClipper, dkCompander, dkOff}) {
        for (SignalMode signal : {smSine, smRadioPulse, smOff}) {
            for (std::int32_t level : {kSilence, kNoiseOn}) {
                BenchState state = MakeBench({.device = device,
                                              .signal = signal,
                                              .input = signal == smOff ? -1000 : 0,
                                              .noise = level});
                NoiseGenerator noise;
                Redraw(state, noise);
                const bool drawn = level == kNoiseOn && (device == dkCompander || device == dkOff);
                EXPECT_EQ(noise.state(), drawn ? after271.state() : 0u)
                    << "device " << int{device} << " signal " << int{signal} << " noise " << level;
            }
        }
    }

    // The state carries over: a second redraw shows other noise.
    BenchState state =
        MakeBench({.device = dkOff, .signal = smOff, .input = -1000, .noise = kNoiseOn});
    NoiseGenerator noise;
    const std::vector<Point> first = Redraw(state, noise);
    const std::vector<Point> second = Redraw(state, noise);
    int different = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        different += first[i].row != second[i].row;
    }
    EXPECT_GT(different, 200);
}

// ---- Screens without columns, silent traces and points far off the screen ----

TEST(TraceEdges, NarrowScreenYieldsNoPointsButSetsTheOffset) {
    for (std::int32_t W : {2, 1, 0, -7}) {
        BenchState state = MakeBench({.device = dkOff, .input = 5, .noise = kNoiseOn});
        state.EnvelopeTarget = -1.5;
        NoiseGenerator noise;
        EXPECT_TRUE(Redraw(state, noise, W, kHeight).empty()) << "W " << W;
        EXPECT_EQ(state.EnvelopeOffset, -1.5 - 5 + 6) << "W " << W;
        EXPECT_EQ(noise.state(), 0u);
    }
}

TEST(TraceEdges, SilentTracesLieOnTheMiddleRow) {
    const Setting silent[] = {
        {.device = dkOff, .frequency = 0},
        {.device = dkExpander, .signal = smRadioPulse, .input = 30, .frequency = 0},
        {.device = dkOff, .signal = smOff, .input = -1000},
        {.device = dkCompander, .signal = smOff, .input = -1000},
        {.device = dkLimiter, .signal = smOff, .input = -1000},
    };
    for (const Setting& s : silent) {
        BenchState state = MakeBench(s);
        NoiseGenerator noise;
        for (const Point& p : Redraw(state, noise)) {
            ASSERT_EQ(p.row, 96) << "device " << int{s.device} << " column " << p.column;
        }
    }
}

TEST(TraceEdges, FarPointsStayFarAndAnInfiniteGainTimesZeroIsZero) {
    // The expander at a typed 999 dB: 3996 dB, amplitudes of about 10^201 pixels. Every point
    // lies far off the screen on the side of its sample, at every sensitivity.
    for (double voltsPerDiv : {0.5, 1.0, 2.0}) {
        BenchState state =
            MakeBench({.device = dkExpander, .input = 999, .voltsPerDiv = voltsPerDiv});
        NoiseGenerator noise;
        for (const Point& p : Redraw(state, noise)) {
            const double s = Sample(p.column, 8000, 0.5);
            if (s == 0.0) {
                continue;
            }
            const std::int64_t up = 96 - std::int64_t{p.row};
            ASSERT_GT(up * (s > 0 ? 1 : -1), 800'000'000) << "column " << p.column;
        }
    }

    // A record holding an envelope past 6165 dB, where 10^(L/20) is +inf: with a silent
    // generator (Frequency 0) or a screen two rows high the amplitude is 0, not NaN.
    for (std::int32_t H : {kHeight, 2}) {
        BenchState state =
            MakeBench({.device = dkCompressor, .signal = smRadioPulse, .frequency = 0});
        state.EnvelopeTarget = 7000.0;
        NoiseGenerator noise;
        for (const Point& p : Redraw(state, noise, kWidth, H)) {
            ASSERT_EQ(p.row, H / 2) << "H " << H << " column " << p.column;
        }
        EXPECT_TRUE(std::isfinite(state.EnvelopeOffset));
    }
    // With a sound the first column's infinite amplitude saturates at 2^31 - 1 pixels:
    // y = Round(0.775 (2^31 - 1)) = 1,664,299,826.
    BenchState state = MakeBench({.device = dkCompressor, .signal = smRadioPulse});
    state.EnvelopeTarget = 7000.0;
    NoiseGenerator noise;
    const std::vector<Point> points = Redraw(state, noise);
    EXPECT_EQ(RowAt(points, 1), 96 - 1664299826);
}

TEST(TraceSign, OfZeroPositiveNegative) {
    EXPECT_EQ(SignOf(0.0), 0);
    EXPECT_EQ(SignOf(-0.0), 0);
    EXPECT_EQ(SignOf(5e-324), 1);
    EXPECT_EQ(SignOf(-5e-324), -1);
    EXPECT_EQ(SignOf(-15.0), -1);
    EXPECT_EQ(SignOf(std::numeric_limits<double>::infinity()), 1);
}

}  // namespace
}  // namespace vetrel::model
