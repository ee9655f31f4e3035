// SPDX-License-Identifier: GPL-3.0-or-later
// The compander system's gain in signal-to-noise ratio.
#include "lab/measurements/snr.h"
#include "tests/lab/lab_fixture.h"

namespace vetrel::lab::testing {
namespace {

class SnrTest : public LabTest {};

TEST_F(SnrTest, NoiseAndSignalVoltagesGiveAGainOf15Db) {
    // Generator off, noise on: -5 dB (0.435815 V) without a regulator, -20 dB (0.0775 V) with
    // the compander; the wanted signal at L dB passes both unchanged with the noise off.
    const struct {
        const char* name;
        std::int32_t level;
        double signal;
        double without;
        double with;
    } rows[] = {
        {"level_0", 0, 0.775, 5.0, 20.0},
        {"level_m20", -20, 0.0775, -15.0, 0.0},
        {"level_40", 40, 77.5, 45.0, 60.0},
    };
    for (const auto& row : rows) {
        const SnrMeasurement m = MeasureSnr(row.level);
        EXPECT_NEAR(m.noiseWithout, 0.435815, 5e-7) << row.name;
        EXPECT_NEAR(m.noiseWith, 0.0775, 1e-12) << row.name;
        EXPECT_NEAR(m.signalGenerator, row.signal, 1e-12) << row.name;
        EXPECT_NEAR(m.signalCompander, row.signal, 1e-12) << row.name;
        EXPECT_NEAR(m.ratioWithout, row.without, 1e-9) << row.name;
        EXPECT_NEAR(m.ratioWith, row.with, 1e-9) << row.name;
        EXPECT_NEAR(m.gain, 15.0, 1e-9) << row.name;
    }
    const QString report = SnrReport(MeasureSnr(0));
    EXPECT_TRUE(report.contains("напряжение шума без компандера (без регулятора): 0.4358 В"));
    EXPECT_TRUE(report.contains("напряжение шума с компандером: 0.0775 В"));
    // Uс is read at the generator's output, that is with no regulator in the channel.
    EXPECT_TRUE(report.contains(
        "напряжение сигнала на выходе генератора (устройство «Отключено»): 0.775 В"));
    EXPECT_TRUE(report.contains("напряжение сигнала на выходе компандерной системы: 0.775 В"));
    EXPECT_TRUE(report.contains("Отношение сигнал/шум без компандера: 20 lg(Uс / Uш) = 5 дБ"));
    EXPECT_TRUE(report.contains("Отношение сигнал/шум с компандером: 20 lg(Uс.к / Uш.к) = 20 дБ"))
        << report.toStdString();
    EXPECT_TRUE(report.contains("Выигрыш: 20 - 5 = 15 дБ"));
}

}  // namespace
}  // namespace vetrel::lab::testing
