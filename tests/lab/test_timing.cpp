// SPDX-License-Identifier: GPL-3.0-or-later
// Attack and recovery times from the bench's envelope at the radio pulse.
//
// Hand derivation, at 0.5 ms per division: a column lasts 0.5 / (271 / 6) = 3 / 271 ms, and
// while a phase lasts the envelope's distance d from its target shrinks by 1 - 0.5 / 8 = 0.9375
// per column. From a distance d1 in the step's column, the first column within a margin M is
// n - 1 columns later, n - 1 = ceil(ln(d1 / M) / -ln 0.9375), -ln 0.9375 = 0.0645385.
#include <cmath>

#include "lab/measurements/timing.h"
#include "tests/lab/lab_fixture.h"

namespace vetrel::lab::testing {
namespace {

class TimingTest : public LabTest {
protected:
    static BenchSettings Pulse(model::DeviceKind device, std::int32_t level, int timeBase = 3) {
        BenchSettings s;
        s.device = device;
        s.signal = model::smRadioPulse;
        s.level = level;
        s.timeBasePosition = timeBase;
        return s;
    }
};

constexpr double kColumn = 3.0 / 271.0;  // ms at 0.5 ms per division

TEST_F(TimingTest, FirstRedrawOfTheCompressorFollowsTheWorkedExample) {
    // Compressor at 0 dB: targets 0 and -1.5 dB. The first redraw starts from the 0.0 target
    // start-up leaves, not from a settled low phase, so column 1 is no step to measure.
    const BenchSettings settings = Pulse(model::dkCompressor, 0);
    model::BenchState bench = StartBench(settings);
    ReadPanel(bench, settings);
    const std::vector<StepTiming> steps = MeasureSteps(bench, 1.0);
    ASSERT_EQ(steps.size(), 3u);

    // Column 91: the envelope at -6.06681 dB, 4.56681 dB from -1.5; ln(4.56681) / 0.0645385 =
    // 23.53, so 24 columns later, column 115, at 115 * 3 / 271 ms; the step was at 1 ms.
    EXPECT_FALSE(steps[0].up);
    EXPECT_EQ(steps[0].column, 91);
    EXPECT_DOUBLE_EQ(steps[0].stepTime, 1.0);
    EXPECT_NEAR(steps[0].firstLevel, -6.06681, 5e-6);
    EXPECT_EQ(steps[0].target, -1.5);
    EXPECT_EQ(steps[0].reached, 115);
    EXPECT_NEAR(steps[0].duration, 115 * kColumn - 1.0, 1e-12);

    // Column 181: 4.56587 dB from 0; 23.53 again: column 205, 2 ms after the start.
    EXPECT_TRUE(steps[1].up);
    EXPECT_EQ(steps[1].column, 181);
    EXPECT_DOUBLE_EQ(steps[1].stepTime, 2.0);
    EXPECT_NEAR(steps[1].firstLevel, 4.56587, 5e-6);
    EXPECT_EQ(steps[1].reached, 205);
    EXPECT_NEAR(steps[1].duration, 205 * kColumn - 2.0, 1e-12);

    // Column 271, the last, starts a low phase that the screen does not show settling.
    EXPECT_FALSE(steps[2].up);
    EXPECT_EQ(steps[2].column, 271);
    EXPECT_EQ(steps[2].reached, 0);
}

TEST_F(TimingTest, SecondRedrawStartsWithATrueStepUp) {
    // The first redraw hands on -1.5 dB, so the second starts at 4.59375 dB in column 1:
    // ln(4.59375) / 0.0645385 = 23.62, column 25; with a margin of 0.2 dB
    // ln(22.96875) / 0.0645385 = 48.56, column 50. The step is at 0 ms.
    const struct {
        const char* name;
        double margin;
        int reached;
    } rows[] = {{"margin_1", 1.0, 25}, {"margin_0_2", 0.2, 50}};
    for (const auto& row : rows) {
        const DeviceTiming t =
            MeasureTiming(model::dkCompressor, Pulse(model::dkCompressor, 0), row.margin);
        ASSERT_TRUE(t.settles) << row.name;
        ASSERT_TRUE(t.attack.has_value()) << row.name;
        EXPECT_EQ(t.attack->column, 1) << row.name;
        EXPECT_EQ(t.attack->stepTime, 0.0) << row.name;
        EXPECT_NEAR(t.attack->firstLevel, 4.59375, 1e-12) << row.name;
        EXPECT_EQ(t.attack->reached, row.reached) << row.name;
        EXPECT_NEAR(t.attack->duration, row.reached * kColumn, 1e-12) << row.name;
        ASSERT_TRUE(t.recovery.has_value()) << row.name;
        EXPECT_EQ(t.recovery->column, 91) << row.name;
    }
    const DeviceTiming t = MeasureTiming(model::dkCompressor, Pulse(model::dkCompressor, 0), 1.0);
    EXPECT_EQ(t.recovery->reached, 115);
    EXPECT_NEAR(t.recovery->duration, 115 * kColumn - 1.0, 1e-12);
}

TEST_F(TimingTest, ExpanderTravelsFurther) {
    // Expander at 0 dB: targets 0 and -24 dB; the second redraw starts at -24 + 6 + 24 / 16 =
    // -16.5 dB, 16.5 dB from 0: ln(16.5) / 0.0645385 = 43.44, column 45.
    const DeviceTiming t = MeasureTiming(model::dkExpander, Pulse(model::dkExpander, 0), 1.0);
    ASSERT_TRUE(t.attack.has_value());
    EXPECT_NEAR(t.attack->firstLevel, -16.5, 1e-12);
    EXPECT_EQ(t.attack->reached, 45);
    EXPECT_NEAR(t.attack->duration, 45 * kColumn, 1e-12);
}

TEST_F(TimingTest, RedrawEndingInAFullPhaseHandsOnNoStep) {
    // At 1 ms per division the screen ends in a full phase and hands on 0 dB, so the second
    // redraw's column 1 follows no settled low phase. The first step is down at column 46
    // (1 ms): the full phase has come to 0.01737 dB, and the envelope steps to
    // -6 + 0.01737 - (1.5 + 0.01737) / 8 = -6.1723 dB, 4.6723 dB from -1.5; per column the
    // distance shrinks by 0.875: ln(4.6723) / 0.133531 = 11.55, column 58, at 58 * 6 / 271 ms.
    const DeviceTiming t =
        MeasureTiming(model::dkCompressor, Pulse(model::dkCompressor, 0, 4), 1.0);
    ASSERT_TRUE(t.recovery.has_value());
    EXPECT_EQ(t.recovery->column, 46);
    EXPECT_DOUBLE_EQ(t.recovery->stepTime, 1.0);
    EXPECT_NEAR(t.recovery->firstLevel, -6.1723, 5e-5);
    EXPECT_EQ(t.recovery->reached, 58);
    EXPECT_NEAR(t.recovery->duration, 58 * 6.0 / 271.0 - 1.0, 1e-12);
    ASSERT_TRUE(t.attack.has_value());
    EXPECT_EQ(t.attack->column, 91);
    EXPECT_DOUBLE_EQ(t.attack->stepTime, 2.0);
}

TEST_F(TimingTest, LimiterRegulatesOnlyAboveItsThreshold) {
    BenchSettings at = Pulse(model::dkLimiter, 0);
    at.threshold = 0;
    const DeviceTiming idle = MeasureTiming(model::dkLimiter, at, 1.0);
    EXPECT_FALSE(idle.settles);
    EXPECT_FALSE(idle.attack.has_value());
    EXPECT_FALSE(idle.recovery.has_value());
    const QString report = TimingReport({idle}, at, 1.0);
    EXPECT_TRUE(report.contains("не регулирует: уровень генератора 0 дБ не выше порога 0 дБ"));

    // 10 dB over a threshold of 0: the same targets as the compressor at 10 dB (2.5 and 1 dB),
    // so the same times.
    at.level = 10;
    const DeviceTiming limiter = MeasureTiming(model::dkLimiter, at, 1.0);
    const DeviceTiming compressor = MeasureTiming(model::dkCompressor, at, 1.0);
    ASSERT_TRUE(limiter.settles);
    EXPECT_EQ(limiter.outputLevel, 2.5);
    EXPECT_EQ(limiter.outputLevelLow, 1.0);
    ASSERT_TRUE(limiter.attack && compressor.attack);
    EXPECT_EQ(limiter.attack->reached, compressor.attack->reached);
    EXPECT_EQ(limiter.attack->reached, 25);  // from 1 + 6 + 1.5 / 16 dB, 4.59375 dB off
}

TEST_F(TimingTest, ReportStatesTheDefinitionBesideTheFigures) {
    const BenchSettings settings = Pulse(model::dkCompressor, 0);
    const QString report =
        TimingReport({MeasureTiming(model::dkCompressor, settings, 1.0)}, settings, 1.0);
    const QString flat = QString(report).replace('\n', ' ');
    EXPECT_TRUE(
        flat.contains("Время срабатывания — время от скачка уровня на входе вверх на 6 дБ"));
    EXPECT_TRUE(flat.contains("не более чем на 1 дБ"));
    EXPECT_TRUE(flat.contains("Время восстановления — то же после скачка вниз на 6 дБ"));
    EXPECT_TRUE(flat.contains("с точностью до столбца (0.0111 мс при развёртке 0.5 мс/дел)"));
    EXPECT_TRUE(
        report.contains("  время срабатывания: 0.2768 мс (скачок вверх при 0 мс, столбец 1"));
    EXPECT_TRUE(
        report.contains("  время восстановления: 0.2731 мс (скачок вниз при 1 мс, столбец 91"));
    for (const QString& line : report.split('\n')) {
        EXPECT_LE(line.size(), 130) << line.toStdString();
    }
}

}  // namespace
}  // namespace vetrel::lab::testing
