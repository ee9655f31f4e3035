// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "model/bench_state.h"
#include "model/levels.h"
#include "tests/support/table_rows.h"

namespace vetrel::model {
namespace {

using vetrel::testing::PrintTo;

// NaN serves twice: in a row it means that no voltage is given, and in the record it is a prefill
// that no comparison accepts, so a result left unwritten fails.
constexpr double kUnchecked = std::numeric_limits<double>::quiet_NaN();

// Rows fill this by position, so a field added or moved here silently shifts the meaning of the
// numbers in the table.
struct LevelCase {
    const char* name;
    DeviceKind device;
    SignalMode signal;
    std::int32_t input;
    std::int32_t threshold;
    std::int32_t noise;
    double level;     // OutputLevel, dB, exact
    double levelLow;  // OutputLevelLow, dB, exact
    double voltage;   // OutputVoltage, V, to six decimals; kUnchecked where none is given
    // Zero selects the absolute check. A fixed 5e-7 would accept almost anything near 7.75e-201
    // and is far finer than a double's spacing near 4.8899e199, so those rows compare a ratio.
    double voltageRelative = 0.0;  // relative tolerance instead, for the extreme voltages
};

class Levels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(Levels, SteadyStateOfTheChosenDevice) {
    const LevelCase& c = GetParam();
    BenchState state{};
    state.DeviceKind = c.device;
    state.SignalMode = c.signal;
    state.InputLevel = c.input;
    state.Threshold = c.threshold;
    state.NoiseLevel = c.noise;
    // Every call writes all three results, whatever they held.
    state.OutputLevel = state.OutputLevelLow = state.OutputVoltage = kUnchecked;

    ComputeLevels(state);

    // Exact comparison is possible because the expected levels are whole numbers or quarters,
    // which a double holds without rounding.
    EXPECT_EQ(state.OutputLevel, c.level);
    EXPECT_EQ(state.OutputLevelLow, c.levelLow);
    // This also covers the kUnchecked rows, whose voltage gets no comparison below. It stops the
    // test before a ratio is formed from NaN or infinity.
    ASSERT_TRUE(std::isfinite(state.OutputVoltage));
    EXPECT_GT(state.OutputVoltage, 0.0);
    if (c.voltageRelative > 0.0) {
        EXPECT_NEAR(state.OutputVoltage / c.voltage, 1.0, c.voltageRelative);
    } else if (!std::isnan(c.voltage)) {
        // Half a unit of the sixth decimal, the precision to which the table gives its voltages.
        EXPECT_NEAR(state.OutputVoltage, c.voltage, 5e-7);
    }
}

// The low level belongs to a signal 6 dB weaker, put through the same device. Limiter at -8 dB,
// threshold -10: -10 + 2/4 = -9.5, and for -14 dB, -10 - 4/4 = -11. The expander multiplies by 4,
// giving -32 and -56. Voltages are 0.775 x 10^(level/20), so -20 dB is 0.0775 V. Noise at -5 dB
// sets a floor of -5 on the plain channel and 4 x -5 = -20 on the compander, which is why both
// levels can be equal.
const LevelCase kLevelCases[] = {
    // The characteristic's table, threshold -10 dB.
    {"limiter_0", dkLimiter, smSine, 0, -10, -1000, -7.5, -9, 0.326815},
    {"limiter_m8_low_follows_slope", dkLimiter, smSine, -8, -10, -1000, -9.5, -11, 0.259598},
    {"limiter_m30", dkLimiter, smSine, -30, -10, -1000, -30, -36, 0.024508},
    {"compressor_0", dkCompressor, smSine, 0, -10, -1000, 0, -1.5, 0.775000},
    {"compressor_m8", dkCompressor, smSine, -8, -10, -1000, -2, -3.5, 0.615604},
    {"expander_m8", dkExpander, smSine, -8, -10, -1000, -32, -56, 0.019467},
    {"peak_clipper_0", dkPeakClipper, smSine, 0, -10, -1000, -10, -10, 0.245077},
    {"peak_clipper_m8", dkPeakClipper, smSine, -8, -10, -1000, -10, -14, 0.245077},
    {"compander_m8_noise", dkCompander, smSine, -8, -10, -5, -8, -14, 0.308533},
    {"compander_m30_noise", dkCompander, smSine, -30, -10, -5, -20, -20, 0.077500},
    {"compander_m30_quiet", dkCompander, smSine, -30, -10, -1000, -30, -36, 0.024508},
    {"off_m8_noise", dkOff, smSine, -8, -10, -5, -5, -5, 0.435815},
    {"off_m30_quiet", dkOff, smSine, -30, -10, -1000, -30, -36, 0.024508},
    {"compander_generator_off_noise", dkCompander, smOff, -1000, -10, -5, -20, -20, 0.077500},
    {"compander_generator_off_quiet", dkCompander, smOff, -1000, -10, -1000, -4000, -4000,
     7.75e-201, 1e-9},
    {"off_generator_off_noise", dkOff, smOff, -1000, -10, -5, -5, -5, 0.435815},
    // Edges.
    {"limiter_at_threshold", dkLimiter, smSine, 0, 0, -1000, 0, -6, 0.775000},
    {"limiter_1_above", dkLimiter, smRadioPulse, 1, 0, -1000, 0.25, -1.25, kUnchecked},
    {"peak_clipper_at_threshold", dkPeakClipper, smSine, 5, 5, -1000, 5, -1, kUnchecked},
    {"peak_clipper_3_above", dkPeakClipper, smSine, 8, 5, -1000, 5, 2, kUnchecked},
    {"compander_noise_ties_compressed_signal", dkCompander, smSine, -20, 0, -5, -20, -20, 0.077500},
    {"compressor_m99", dkCompressor, smSine, -99, 0, -1000, -24.75, -26.25, kUnchecked},
    {"expander_40", dkExpander, smSine, 40, 0, -1000, 160, 136, kUnchecked},
    {"limiter_generator_off", dkLimiter, smOff, -1000, -40, -1000, -1000, -1006, kUnchecked},
    {"compressor_generator_off", dkCompressor, smOff, -1000, 0, -5, -250, -251.5, kUnchecked},
    {"expander_generator_off", dkExpander, smOff, -1000, 0, -5, -4000, -4024, kUnchecked},
    {"peak_clipper_generator_off", dkPeakClipper, smOff, -1000, 40, -5, -1000, -1006, kUnchecked},
    // A level typed past the spin range: the voltage stays finite.
    {"expander_typed_999", dkExpander, smSine, 999, 0, -1000, 3996, 3972, 4.8899e199, 1e-4},
    {"compander_typed_999_noise", dkCompander, smRadioPulse, 999, 0, -5, 999, 993, kUnchecked},
    {"off_typed_999_noise", dkOff, smSine, 999, 0, -5, 999, 993, kUnchecked},
};

// GoogleTest requires the names made for the rows to be unique and to consist of letters, digits
// and underscores, which a new row must respect.
INSTANTIATE_TEST_SUITE_P(Table, Levels, ::testing::ValuesIn(kLevelCases),
                         vetrel::testing::RowName());

}  // namespace
}  // namespace vetrel::model
