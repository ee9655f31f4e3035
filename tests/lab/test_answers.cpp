// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise's answers as data, against the bench's rules worked by hand.
//
// Levels: the limiter T + (I - T) / 4 above its threshold T, the peak clipper min(I, T), the
// compressor I / 4, the expander 4 I, the compander I, or 4 N = -20 dB with the noise generator
// on (N = -5) where N >= I / 4; voltages 0.775 x 10^(L / 20) V. Attack and recovery at 0.5 ms
// per division: a column lasts 3 / 271 ms and a phase shrinks the envelope's distance from its
// target by 0.9375 a column (-ln 0.9375 = 0.0645385); from a distance d1 the envelope is within
// 1 dB ceil(ln d1 / 0.0645385) columns later.
#include <cmath>
#include <numbers>

#include "lab/answers/answers.h"
#include "tests/lab/lab_fixture.h"

namespace vetrel::lab::testing {
namespace {

class AnswersTest : public LabTest {};

const CharacteristicPoint& At(const CharacteristicAnswer& c, std::int32_t input) {
    for (const CharacteristicPoint& p : c.points) {
        if (p.input == input) {
            return p;
        }
    }
    ADD_FAILURE() << "no row at " << input << " dB";
    return c.points.front();
}

TEST_F(AnswersTest, EveryCharacteristicFollowsItsDevicesRule) {
    const Answers a = ComputeAnswers(-10);
    const struct {
        const char* name;
        const CharacteristicAnswer& c;
        std::int32_t from, to;  // the exercise's range, in the order of setting
        std::int32_t input;
        double output;   // dB
        double voltage;  // V, to six decimals
    } rows[] = {
        {"limiter above T", a.limiter, -20, 20, 0, -7.5, 0.326815},
        {"limiter below T", a.limiter, -20, 20, -20, -20, 0.077500},
        {"clipper above T", a.clipper, -20, 20, 0, -10, 0.245077},
        {"clipper below T", a.clipper, -20, 20, -12, -12, 0.194671},
        {"compressor", a.compressor, 0, -40, -8, -2, 0.615604},
        {"expander", a.expander, 0, -20, -8, -32, 0.019467},
        {"compander, noise off", a.compander, 0, -40, -30, -30, 0.024508},
        {"compander, noise on, over the noise", a.companderNoise, 0, -40, -8, -8, 0.308533},
        {"compander, noise on, tie with the noise", a.companderNoise, 0, -40, -20, -20, 0.0775},
        {"compander, noise on, under the noise", a.companderNoise, 0, -40, -30, -20, 0.0775},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(row.c.points.size(), std::size_t(std::abs(row.to - row.from) + 1)) << row.name;
        EXPECT_EQ(row.c.points.front().input, row.from) << row.name;
        EXPECT_EQ(row.c.points.back().input, row.to) << row.name;
        EXPECT_EQ(row.c.settings.frequency, 8000) << row.name;
        EXPECT_EQ(row.c.settings.signal, model::smSine) << row.name;
        const CharacteristicPoint& p = At(row.c, row.input);
        EXPECT_NEAR(p.output.value, row.output, 1e-12) << row.name;
        EXPECT_NEAR(p.voltage.value, row.voltage, 5e-7) << row.name;
        // As the readouts show them: 0.01 dB and 0.0001 V, right to half a digit.
        EXPECT_EQ(p.output.decimals, 2) << row.name;
        EXPECT_EQ(p.voltage.decimals, 4) << row.name;
        EXPECT_DOUBLE_EQ(p.output.tolerance, 0.005) << row.name;
        EXPECT_DOUBLE_EQ(p.voltage.tolerance, 0.00005) << row.name;
        EXPECT_EQ(p.output.unit, Unit::Decibel);
        EXPECT_EQ(p.voltage.unit, Unit::Volt);
    }
    EXPECT_FALSE(a.compander.settings.noise);
    EXPECT_TRUE(a.companderNoise.settings.noise);
}

TEST_F(AnswersTest, TheLimitingParametersOfTheLimiterAndThePeakClipper) {
    // Threshold 0: the knee at 0 dB, 0.775 V; +20 dB gives 5 dB (limiter) and 0 dB (clipper).
    // Threshold -10: the knee at -10 dB, 0.2451 V; +20 dB gives -2.5 dB.
    const struct {
        std::int32_t threshold;
        bool clipper;
        std::int32_t knee;
        double voltage, range, band;
        double ratio;  // 0: none, the band being 0
    } rows[] = {
        {0, false, 0, 0.775, 20, 5, 4},
        {-10, false, -10, 0.245077, 30, 7.5, 4},
        {0, true, 0, 0.775, 20, 0, 0},
        {-10, true, -10, 0.245077, 30, 0, 0},
    };
    for (const auto& row : rows) {
        const Answers a = ComputeAnswers(row.threshold);
        const LimitingParameters& p = row.clipper ? a.clipping : a.limiting;
        const std::string name = std::to_string(row.threshold) + (row.clipper ? " clipper" : "");
        ASSERT_TRUE(p.limits) << name;
        EXPECT_FALSE(p.limitsEverywhere) << name;
        EXPECT_EQ(p.knee, row.knee) << name;
        EXPECT_DOUBLE_EQ(p.nominalLevel.value, row.knee) << name;
        EXPECT_NEAR(p.nominalVoltage.value, row.voltage, 5e-7) << name;
        EXPECT_DOUBLE_EQ(p.inputRange.value, row.range) << name;
        EXPECT_DOUBLE_EQ(p.outputBand.value, row.band) << name;
        ASSERT_EQ(p.ratio.has_value(), row.ratio != 0) << name;
        if (p.ratio) {
            EXPECT_DOUBLE_EQ(p.ratio->value, row.ratio) << name;
        }
    }
}

TEST_F(AnswersTest, TheLimitingRuleOnAStudentsRows) {
    // A student's rows, in any order and rounded as the readouts show them: the knee is the
    // last level whose output still equals the input.
    const std::vector<LevelRow> rows = {
        {2, 0.5, 0.8209}, {-1, -1, 0.6907}, {0, 0, 0.775}, {1, 0.25, 0.7976}, {3, 0.75, 0.8449}};
    const LimitingParameters p = LimitingRule(rows);
    ASSERT_TRUE(p.limits);
    EXPECT_EQ(p.knee, 0);
    EXPECT_DOUBLE_EQ(p.nominalVoltage.value, 0.775);
    EXPECT_DOUBLE_EQ(p.inputRange.value, 3);
    EXPECT_DOUBLE_EQ(p.outputBand.value, 0.75);
    ASSERT_TRUE(p.ratio);
    EXPECT_DOUBLE_EQ(p.ratio->value, 4);
    // d is a difference of two readouts (0.01 dB) written to 0.01 dB: 0.015 dB; D / d carries
    // d's part over, 4 x 0.01 / 0.75, and its own half digit.
    EXPECT_DOUBLE_EQ(p.outputBand.tolerance, 0.015);
    EXPECT_NEAR(p.ratio->tolerance, 4 * 0.01 / 0.75 + 0.005, 1e-12);

    // No limiting in the rows, and limiting from the first row on.
    EXPECT_FALSE(LimitingRule({{-2, -2, 0.6156}, {-1, -1, 0.6907}}).limits);
    const LimitingParameters everywhere = LimitingRule({{5, 1.25, 0.895}, {6, 1.5, 0.9211}});
    EXPECT_TRUE(everywhere.limits && everywhere.limitsEverywhere);
    EXPECT_EQ(everywhere.knee, 5);
    EXPECT_FALSE(LimitingRule({}).limits);
}

TEST_F(AnswersTest, CompressionAndExpansionRatios) {
    // dc = 0 - (-10) = 10 dB over Dвх = 40 dB, Kсж = 4; dp = 0 - (-80) = 80 dB over 20 dB,
    // Kр = 4; whatever the threshold.
    for (const std::int32_t threshold : {0, -10, 25}) {
        const Answers a = ComputeAnswers(threshold);
        EXPECT_DOUBLE_EQ(a.compression.inputRange.value, 40);
        EXPECT_DOUBLE_EQ(a.compression.outputRange.value, 10);
        EXPECT_DOUBLE_EQ(a.compression.ratio.value, 4);
        EXPECT_DOUBLE_EQ(a.expansion.inputRange.value, 20);
        EXPECT_DOUBLE_EQ(a.expansion.outputRange.value, 80);
        EXPECT_DOUBLE_EQ(a.expansion.ratio.value, 4);
    }
    // A student's own rows: 0 to -20 dB compressed to 0 to -5.02 dB.
    const RangeParameters own = CompressionRule({{0, 0, 0.775}, {-20, -5.02, 0.4348}});
    EXPECT_DOUBLE_EQ(own.outputRange.value, 5.02);
    EXPECT_NEAR(own.ratio.value, 20 / 5.02, 1e-12);
    EXPECT_EQ(own.ratio.Text(), "3.98");
}

TEST_F(AnswersTest, ThePulsesFillFrequencyDurationAndTheLimitersTimes) {
    const PulseAnswers p = ComputeAnswers(0).pulse;
    // 8000 Hz: 4 periods in a division of 0.5 ms; 1 ms phases, 2 divisions, period 2 ms.
    EXPECT_DOUBLE_EQ(p.periodsPerDiv.value, 4);
    EXPECT_DOUBLE_EQ(p.fillFrequency.value, 8000);
    EXPECT_EQ(p.fillFrequency.Text(), "8000");
    EXPECT_DOUBLE_EQ(p.durationDivs.value, 2);
    EXPECT_DOUBLE_EQ(p.duration.value, 1);
    EXPECT_DOUBLE_EQ(p.repetition.value, 2);
    // Periods counted over six divisions to half a period: 1/12 a division, 1/12 / 0.5 ms =
    // 166.7 Hz, and the half digit of whole hertz.
    EXPECT_NEAR(p.fillFrequency.tolerance, 1000.0 / 6 + 0.5, 1e-9);
    // The ends of the phase show at the sine's peaks, one each 1 / 16000 s.
    EXPECT_NEAR(p.duration.tolerance, 0.0625 + 0.005, 1e-12);
    EXPECT_EQ(p.limiter.level, 10);
    EXPECT_EQ(p.clipper.level, 3);
    EXPECT_EQ(p.pulse.device, model::dkOff);

    // The limiter at 10 dB over 0 dB: targets 2.5 and 1 dB. Attack from column 1 at 7.09375 dB,
    // 4.59375 from 2.5: 24 columns on, column 25; recovery from column 91 (the step at 1 ms) at
    // -3.59375 dB, 4.59375 from 1: column 115.
    ASSERT_TRUE(p.settles);
    ASSERT_TRUE(p.attack && p.recovery);
    EXPECT_NEAR(p.attack->value, 25 * 3.0 / 271, 1e-12);
    EXPECT_NEAR(p.recovery->value, 115 * 3.0 / 271 - 1, 1e-12);
    // A student reads them to 0.01 ms, right to one spacing of the peaks and one column.
    EXPECT_EQ(p.attack->Text(), "0.28");
    EXPECT_EQ(p.recovery->Text(), "0.27");
    EXPECT_EQ(p.attack->decimals, 2);
    EXPECT_NEAR(p.attack->tolerance, 0.0625 + 3.0 / 271 + 0.005, 1e-12);
    EXPECT_EQ(p.attack->ToleranceText(), "0.08");
    EXPECT_TRUE(p.attack->Accepts(0.30));
    EXPECT_FALSE(p.attack->Accepts(0.37));
}

TEST_F(AnswersTest, WhichTimeBasesServeForAttackAndRecovery) {
    const PulseAnswers p = AnswerPulse(0);
    ASSERT_EQ(p.timeBases.size(), 5u);
    const double perDiv[] = {0.1, 0.25, 0.5, 1.0, 1.5};
    const bool serves[] = {false, true, true, false, false};
    for (std::size_t i = 0; i < 5; ++i) {
        const TimeBaseReading& r = p.timeBases[i];
        EXPECT_EQ(r.position, int(i) + 1);
        EXPECT_DOUBLE_EQ(r.timePerDiv, perDiv[i]);
        EXPECT_EQ(r.serves, serves[i]) << perDiv[i] << " ms/div: " << r.note.toStdString();
        EXPECT_EQ(r.note.isEmpty(), serves[i]) << perDiv[i];
        EXPECT_DOUBLE_EQ(r.peakSpacing, 0.0625);
        // Half a column off a peak: pi f column below it, 20 lg cos of that.
        const double column = perDiv[i] * 6 / 271;
        EXPECT_NEAR(r.peakError, -20 * std::log10(std::cos(std::numbers::pi * 8 * column)), 1e-12);
    }
    // 0.25 ms per division: attack from column 1 at 1 + 6 + 1.5 x 0.25 / 8 = 7.046875 dB,
    // 4.546875 from 2.5, shrinking by 0.96875 a column: ceil(ln 4.546875 / 0.0317487) = 48,
    // column 49 at 49 x 1.5 / 271 ms.
    ASSERT_TRUE(p.timeBases[1].attack);
    EXPECT_NEAR(p.timeBases[1].attack->value, 49 * 1.5 / 271, 1e-12);
    EXPECT_TRUE(p.timeBases[1].recovery);
    // 0.1 ms per division, a screen of 0.6 ms: no step down. The steady picture follows a high
    // phase: column 1 at 2.5 + 6 + 1.5 x 0.1 / 8 = 8.51875 dB, 6.01875 from 2.5, 0.9875 a
    // column: 143 columns on, column 144 at 144 x 0.6 / 271 ms. The first redraw after a
    // settled low phase starts at 7.01875 dB: 120 columns on, column 121.
    const TimeBaseReading& fast = p.timeBases[0];
    EXPECT_FALSE(fast.recovery);
    ASSERT_TRUE(fast.steadyAttack && fast.attack);
    EXPECT_NEAR(*fast.steadyAttack, 144 * 0.6 / 271, 1e-12);
    EXPECT_NEAR(fast.attack->value, 121 * 0.6 / 271, 1e-12);
    EXPECT_TRUE(fast.note.contains("0.32 мс вместо 0.27 мс")) << fast.note.toStdString();
    // 1.0 and 1.5 ms per division: the peaks lie 2.8 and 1.9 columns apart and may be drawn
    // 1.4 and 3.5 dB under the envelope, more than the 1 dB margin.
    EXPECT_TRUE(p.timeBases[3].note.contains("1.4 дБ")) << p.timeBases[3].note.toStdString();
    EXPECT_TRUE(p.timeBases[4].note.contains("3.5 дБ")) << p.timeBases[4].note.toStdString();
}

TEST_F(AnswersTest, TheCompanderSystemsGain) {
    // Uш: the plain channel's noise at -5 dB, 0.435815 V; Uш.к: 4 x -5 = -20 dB, 0.0775 V; Uс and
    // Uс.к at 0 dB, 0.775 V. ψ = 5 dB, ψк = 20 dB, В = 15 dB.
    const SnrAnswers s = ComputeAnswers(0).snr;
    EXPECT_EQ(s.level, 0);
    EXPECT_NEAR(s.noiseWithout.value, 0.435815, 5e-7);
    EXPECT_NEAR(s.noiseWith.value, 0.0775, 1e-12);
    EXPECT_NEAR(s.signalGenerator.value, 0.775, 1e-12);
    EXPECT_NEAR(s.signalCompander.value, 0.775, 1e-12);
    EXPECT_NEAR(s.ratioWithout.value, 5, 1e-9);
    EXPECT_NEAR(s.ratioWith.value, 20, 1e-9);
    EXPECT_NEAR(s.gain.value, 15, 1e-9);
    EXPECT_EQ(s.gain.Text(), "15");
    // The readouts as the student copies them give ψ within its tolerance: 20 lg(0.775 /
    // 0.4358) = 5.0003 dB.
    const SnrParameters own = SnrRule(0.4358, 0.0775, 0.775, 0.775);
    EXPECT_TRUE(s.ratioWithout.Accepts(own.ratioWithout.value));
    EXPECT_TRUE(s.gain.Accepts(own.gain.value));
    // The voltages' half digit carried over: 8.6859 x (0.00005 / 0.775 + 0.00005 / 0.435815)
    // = 0.00156 dB, and the half digit of 0.01 dB.
    EXPECT_NEAR(s.ratioWithout.tolerance,
                20 / std::log(10.0) * (0.00005 / 0.775 + 0.00005 / 0.435815) + 0.005, 1e-8);
    EXPECT_FALSE(s.gain.Accepts(15.1));
}

TEST_F(AnswersTest, QuantitiesWriteAsTheReadoutsDo) {
    const struct {
        double value;
        int decimals;
        double tolerance;
        const char* text;
        const char* toleranceText;
    } rows[] = {
        {0.2768, 2, 0.0786, "0.28", "0.08"},
        {-0.001, 2, 0.005, "0", "0.005"},
        {7.5, 0, 0.5, "8", "0.5"},
        {0.0775, 4, 0.00005, "0.0775", "0.00005"},
    };
    for (const auto& row : rows) {
        const Quantity q{row.value, Unit::Millisecond, row.decimals, row.tolerance};
        EXPECT_EQ(q.Text(), row.text) << row.value;
        EXPECT_EQ(q.ToleranceText(), row.toleranceText) << row.value;
    }
    const Quantity q{1, Unit::Volt, 4, 0.00005};
    EXPECT_TRUE(q.Accepts(1.00005));
    EXPECT_FALSE(q.Accepts(1.0001));
    EXPECT_FALSE(q.Accepts(std::nan("")));
    EXPECT_EQ(UnitText(Unit::Decibel), "дБ");
    EXPECT_EQ(UnitText(Unit::Ratio), "");
}

}  // namespace
}  // namespace vetrel::lab::testing
