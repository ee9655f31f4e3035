// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "model/bench_state.h"
#include "tests/support/start_up_state.h"

namespace vetrel::model {
namespace {

// The record's shape is part of its contract: one-byte enumerations, 32-bit integers and
// doubles, in the order of the bench's field list.
static_assert(std::is_same_v<std::underlying_type_t<DeviceKind>, std::uint8_t>);
static_assert(std::is_same_v<std::underlying_type_t<SignalMode>, std::uint8_t>);
// The numbers are pinned along with the names: inserting or reordering an enumerator stops the
// build here, before any test can run with shifted values.
static_assert(dkLimiter == 0 && dkCompressor == 1 && dkExpander == 2 && dkPeakClipper == 3 &&
              dkCompander == 4 && dkOff == 5);
static_assert(smSine == 0 && smRadioPulse == 1 && smOff == 2);
// Field and type share a name here. The qualified BenchState::DeviceKind is the field, while the
// bare DeviceKind after it is the enumeration.
static_assert(std::is_same_v<decltype(BenchState::DeviceKind), DeviceKind>);
static_assert(std::is_same_v<decltype(BenchState::InputLevel), std::int32_t>);
static_assert(std::is_same_v<decltype(BenchState::OutputLevel), double>);
static_assert(std::is_same_v<decltype(BenchState::EnvelopeTarget), double>);
static_assert(std::is_same_v<decltype(BenchState::OutputLevelLow), double>);
static_assert(std::is_same_v<decltype(BenchState::EnvelopeOffset), double>);
static_assert(std::is_same_v<decltype(BenchState::SignalMode), SignalMode>);
static_assert(std::is_same_v<decltype(BenchState::Frequency), std::int32_t>);
static_assert(std::is_same_v<decltype(BenchState::OutputVoltage), double>);
static_assert(std::is_same_v<decltype(BenchState::Threshold), std::int32_t>);
static_assert(std::is_same_v<decltype(BenchState::PulsePeriod), double>);
static_assert(std::is_same_v<decltype(BenchState::TimePerDiv), double>);
static_assert(std::is_same_v<decltype(BenchState::VoltsPerDiv), double>);
static_assert(std::is_same_v<decltype(BenchState::NoiseLevel), std::int32_t>);
// Strict inequalities fix the order alone. Padding may change freely, and a new field placed
// between two of these would still pass, so it needs its own link in the chain.
static_assert(offsetof(BenchState, DeviceKind) < offsetof(BenchState, InputLevel) &&
              offsetof(BenchState, InputLevel) < offsetof(BenchState, OutputLevel) &&
              offsetof(BenchState, OutputLevel) < offsetof(BenchState, EnvelopeTarget) &&
              offsetof(BenchState, EnvelopeTarget) < offsetof(BenchState, OutputLevelLow) &&
              offsetof(BenchState, OutputLevelLow) < offsetof(BenchState, EnvelopeOffset) &&
              offsetof(BenchState, EnvelopeOffset) < offsetof(BenchState, SignalMode) &&
              offsetof(BenchState, SignalMode) < offsetof(BenchState, Frequency) &&
              offsetof(BenchState, Frequency) < offsetof(BenchState, OutputVoltage) &&
              offsetof(BenchState, OutputVoltage) < offsetof(BenchState, Threshold) &&
              offsetof(BenchState, Threshold) < offsetof(BenchState, PulsePeriod) &&
              offsetof(BenchState, PulsePeriod) < offsetof(BenchState, TimePerDiv) &&
              offsetof(BenchState, TimePerDiv) < offsetof(BenchState, VoltsPerDiv) &&
              offsetof(BenchState, VoltsPerDiv) < offsetof(BenchState, NoiseLevel));

TEST(BenchState, StartUpSetsItsFiveFieldsAndKeepsTheRestZero) {
    BenchState state{};
    StartUpBench(state, 0);
    vetrel::testing::ExpectStartUpState(state, 0);
    EXPECT_EQ(state.OutputLevelLow, 0.0);
    EXPECT_EQ(state.EnvelopeOffset, 0.0);

    // The threshold is whatever its control holds; the other fields are not the start-up's.
    BenchState used{};
    // Non-zero values are needed for this half: on the zeroed record above, a start-up that
    // cleared every field would look the same as one that left them alone.
    used.InputLevel = 12;
    used.EnvelopeTarget = -1.5;
    used.Frequency = 440;
    used.TimePerDiv = 1.5;
    StartUpBench(used, -17);
    EXPECT_EQ(used.Threshold, -17);
    EXPECT_EQ(used.InputLevel, 12);
    EXPECT_EQ(used.EnvelopeTarget, -1.5);
    EXPECT_EQ(used.Frequency, 440);
    EXPECT_EQ(used.TimePerDiv, 1.5);
}

TEST(BenchState, StartUpReadsTheThresholdControlLastOfAll) {
    // A record left from earlier use: the first four assignments are made before the read.
    BenchState state{};
    // All five fields begin with something other than what start-up writes. A zeroed record would
    // hide a missing SignalMode assignment, since smSine is 0.
    state.DeviceKind = dkExpander;
    state.PulsePeriod = 7.0;
    state.NoiseLevel = kNoiseOn;
    state.SignalMode = smRadioPulse;
    state.Threshold = 25;
    int reads = 0;
    // The callable stands in for the control. It captures the record by reference, so its
    // expectations see the fields as they are in the middle of StartUpBench.
    StartUpBench(state, [&] {
        ++reads;
        EXPECT_EQ(state.DeviceKind, dkOff);
        EXPECT_EQ(state.PulsePeriod, 2.0);
        EXPECT_EQ(state.NoiseLevel, kSilence);
        EXPECT_EQ(state.SignalMode, smSine);
        // Still 25 here and -3 after the call: the threshold is stored only once the read has
        // returned.
        EXPECT_EQ(state.Threshold, 25);
        return -3;
    });
    // Without this count the expectations inside the callable would pass unnoticed if it were not
    // called at all; a second read fails too.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(state.Threshold, -3);
}

TEST(BenchState, TimeBaseTableHoldsTheFiveStepsFromIndexOne) {
    const double expected[] = {0.1, 0.25, 0.5, 1.0, 1.5};
    for (int i = 1; i <= 5; ++i) {
        // The table counts from 1 and the expected list from 0, so index 3 is compared with
        // expected[2], 0.5. Exact equality holds because nothing is calculated on the way.
        EXPECT_EQ(TimeBaseTable[i], expected[i - 1]) << "index " << i;
    }
}

}  // namespace
}  // namespace vetrel::model
