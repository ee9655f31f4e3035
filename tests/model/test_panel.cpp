// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>

#include "model/bench_state.h"
#include "model/panel.h"
#include "model/panel_readings.h"
#include "tests/support/start_up_state.h"

namespace vetrel::model {
namespace {

TEST(Panel, ControlsAcceptThePanelsRangesAndStartAsAfterStartUp) {
    struct Row {
        const char* control;
        ControlRange range;
        std::int32_t lowest, highest, start;
    };
    const Row rows[] = {
        {"level, dB", kLevelControl, -99, 40, 0},
        {"frequency, Hz", kFrequencyControl, 20, 20000, 8000},
        {"threshold, dB", kThresholdControl, -40, 40, 0},
        {"time base, position", kTimeBaseControl, 1, 5, 3},
        {"sensitivity, position", kSensitivityControl, 1, 3, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.control);
        EXPECT_EQ(r.range.lowest, r.lowest);
        EXPECT_EQ(r.range.highest, r.highest);
        EXPECT_EQ(r.range.start, r.start);
        EXPECT_TRUE(r.range.contains(r.lowest) && r.range.contains(r.highest));
        EXPECT_FALSE(r.range.contains(r.lowest - 1) || r.range.contains(r.highest + 1));
    }
    // The panel's settings start as the panel does: 0.5 ms and 1.0 V per division.
    const PanelSettings start;
    EXPECT_EQ(TimePerDivAt(start.timeBasePosition), 0.5);
    EXPECT_EQ(VoltsPerDivAt(start.sensitivityPosition), 1.0);
    EXPECT_EQ(start.device, dkOff);
    EXPECT_EQ(start.signal, smSine);
    EXPECT_FALSE(start.noise);
}

TEST(Panel, TrackBarPositionsGiveTheScreensScales) {
    const double timeBases[] = {0.1, 0.25, 0.5, 1.0, 1.5};
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ(TimePerDivAt(p), timeBases[p - 1]) << "time base position " << p;
    }
    // Half the position, but 2.0 in place of 1.5.
    const double sensitivities[] = {0.5, 1.0, 2.0};
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(VoltsPerDivAt(p), sensitivities[p - 1]) << "sensitivity position " << p;
    }
}

// What the noise button does with each device in the chain, from the noise off: it works with the
// compander and the plain channel only.
TEST(Panel, NoiseButtonSwitchesWithTheCompanderOrNoDeviceOnly) {
    struct Row {
        DeviceKind device;
        bool switches;
    };
    const Row rows[] = {{dkLimiter, false},     {dkCompressor, false}, {dkExpander, false},
                        {dkPeakClipper, false}, {dkCompander, true},   {dkOff, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.device));
        BenchState bench{};
        StartUpBench(bench, 0);
        SelectDevice(bench, r.device);
        EXPECT_EQ(NoiseSwitchable(r.device), r.switches);
        EXPECT_EQ(ToggleNoise(bench), r.switches);
        EXPECT_EQ(bench.NoiseLevel, r.switches ? -5 : -1000);
        EXPECT_EQ(NoiseOn(bench), r.switches);
        // A second click: back to off exactly where it switched, still off where it did not.
        EXPECT_EQ(ToggleNoise(bench), r.switches);
        EXPECT_EQ(bench.NoiseLevel, -1000);
        EXPECT_FALSE(NoiseOn(bench));
    }
}

TEST(Panel, NoiseSurvivesEveryChangeOfDeviceAndSignal) {
    BenchState bench{};
    StartUpBench(bench, 0);
    SelectDevice(bench, dkCompander);
    ASSERT_TRUE(ToggleNoise(bench));
    SelectDevice(bench, dkCompressor);
    EXPECT_EQ(bench.NoiseLevel, -5);
    EXPECT_FALSE(ToggleNoise(bench)) << "the compressor's noise button is grey";
    SelectSignal(bench, smRadioPulse);
    SelectDevice(bench, dkCompander);
    EXPECT_EQ(bench.NoiseLevel, -5);
    EXPECT_EQ(bench.DeviceKind, dkCompander);
    EXPECT_EQ(bench.SignalMode, smRadioPulse);
    EXPECT_TRUE(NoiseOn(bench));
}

TEST(Panel, GeneratorControlsTakeInputUnlessTheGeneratorIsOff) {
    EXPECT_TRUE(GeneratorControlsEnabled(smSine));
    EXPECT_TRUE(GeneratorControlsEnabled(smRadioPulse));
    EXPECT_FALSE(GeneratorControlsEnabled(smOff));
}

TEST(Panel, SetUpBenchIsStartUpThenTheClicks) {
    // The defaults: the bench right after start-up.
    vetrel::testing::ExpectStartUpState(SetUpBench(PanelSettings{}), 0);

    // The noise with a device whose noise button is grey: reached by switching the noise on
    // first, with no device in the chain.
    PanelSettings settings;
    settings.device = dkLimiter;
    settings.signal = smRadioPulse;
    settings.noise = true;
    settings.threshold = -17;
    const BenchState bench = SetUpBench(settings);
    EXPECT_EQ(bench.DeviceKind, dkLimiter);
    EXPECT_EQ(bench.SignalMode, smRadioPulse);
    EXPECT_EQ(bench.NoiseLevel, -5);
    EXPECT_EQ(bench.Threshold, -17);
    EXPECT_EQ(bench.PulsePeriod, 2.0);
    // Nothing is read before the first tick.
    EXPECT_EQ(bench.TimePerDiv, 0.0);
    EXPECT_EQ(bench.VoltsPerDiv, 0.0);
    EXPECT_EQ(bench.Frequency, 0);
}

// A tick's readings: the four fields from the controls, then the levels from them.
TEST(PanelReadings, ReadTheControlsThenComputeTheLevels) {
    BenchState bench{};
    StartUpBench(bench, -10);
    SelectDevice(bench, dkLimiter);
    ApplyPanelReadings(bench, 0, 440, 5, 3);
    EXPECT_EQ(bench.InputLevel, 0);
    EXPECT_EQ(bench.Frequency, 440);
    EXPECT_EQ(bench.TimePerDiv, 1.5);
    EXPECT_EQ(bench.VoltsPerDiv, 2.0);
    // The limiter at threshold -10, 0 dB in: 4:1 above the threshold.
    EXPECT_EQ(bench.OutputLevel, -7.5);
    EXPECT_EQ(bench.OutputLevelLow, -9.0);
    EXPECT_NEAR(bench.OutputVoltage, 0.326815, 5e-7);

    ApplyPanelReadings(bench, -8, 8000, 1, 1);
    EXPECT_EQ(bench.TimePerDiv, 0.1);
    EXPECT_EQ(bench.VoltsPerDiv, 0.5);
    EXPECT_EQ(bench.OutputLevel, -9.5);
    EXPECT_EQ(bench.OutputLevelLow, -11.0);
}

TEST(PanelReadings, TheGeneratorOffReadsSilenceWhateverTheLevelControlHolds) {
    PanelSettings settings;
    settings.device = dkOff;
    settings.signal = smOff;
    settings.noise = true;
    settings.level = 25;
    BenchState bench = SetUpBench(settings);
    ReadPanel(bench, settings);
    EXPECT_EQ(bench.InputLevel, -1000);
    EXPECT_EQ(bench.Frequency, 8000);
    EXPECT_EQ(bench.TimePerDiv, 0.5);
    EXPECT_EQ(bench.VoltsPerDiv, 1.0);
    // The plain channel with the noise and the generator off: the noise's -5 dB.
    EXPECT_EQ(bench.OutputLevel, -5.0);
    EXPECT_NEAR(bench.OutputVoltage, 0.435815, 5e-7);

    // Switched on again: the next tick reads the control's value.
    SelectSignal(bench, smSine);
    EXPECT_EQ(bench.InputLevel, -1000) << "nothing is read between two ticks";
    ReadPanel(bench, settings);
    EXPECT_EQ(bench.InputLevel, 25);
    EXPECT_EQ(bench.OutputLevel, 25.0);
}

}  // namespace
}  // namespace vetrel::model
