// SPDX-License-Identifier: GPL-3.0-or-later
// The refresh cycle: what a tick reads from the panel and what the two readouts show.
#include <QLabel>

#include <initializer_list>

#include "panel/main_form.h"
#include "platform/controls.h"
#include "screen/readouts.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/table_rows.h"

namespace vetrel::panel::testing {
namespace {

using vetrel::testing::PrintTo;

// Moves `bar` through its positions from 1, a tick at each: the tick reads `field` of the bench
// as the position's value in `perPosition`.
void ExpectEachPositionRead(TForm1& form, platform::TTrackBar* bar,
                            double model::BenchState::*field,
                            std::initializer_list<double> perPosition) {
    int position = 1;
    for (const double expected : perPosition) {
        bar->setValue(position);
        form.Timer1Timer();
        EXPECT_EQ(Bench.*field, expected) << "position " << position;
        ++position;
    }
}

TEST_F(PanelTest, ATickReadsTheTimeBaseAtEachPosition) {
    Start();
    ExpectEachPositionRead(*form_, form_->ui().TrackBar1, &model::BenchState::TimePerDiv,
                           {0.1, 0.25, 0.5, 1.0, 1.5});
}

TEST_F(PanelTest, ATickReadsTheSensitivityWithThirdPositionAtTwoVolts) {
    Start();
    ExpectEachPositionRead(*form_, form_->ui().TrackBar2, &model::BenchState::VoltsPerDiv,
                           {0.5, 1.0, 2.0});
}

TEST_F(PanelTest, ATickReadsTheGeneratorControlsAsTheyStand) {
    Start();
    form_->Timer1Timer();
    EXPECT_EQ(Bench.InputLevel, 0);
    EXPECT_EQ(Bench.Frequency, 8000);

    // Emptied spin edits read as their minimum values.
    form_->ui().SpinEdit2->setText("");
    form_->ui().SpinEdit1->setText("");
    form_->Timer1Timer();
    EXPECT_EQ(Bench.InputLevel, -99);
    EXPECT_EQ(Bench.Frequency, 20);

    // A value typed beyond the range is used as typed while the focus stays.
    form_->ui().SpinEdit2->setText("100");
    form_->Timer1Timer();
    EXPECT_EQ(Bench.InputLevel, 100);

    // With the generator off the level is silence, whatever the spin edit shows.
    form_->ui().SpinEdit2->setValue(12);
    form_->RadioButton9Click(nullptr);
    form_->Timer1Timer();
    EXPECT_EQ(Bench.InputLevel, -1000);
    form_->RadioButton6Click(nullptr);
    EXPECT_EQ(Bench.InputLevel, -1000) << "the level follows only at the next tick";
    form_->Timer1Timer();
    EXPECT_EQ(Bench.InputLevel, 12);
}

TEST_F(PanelTest, TheThresholdFollowsItsSpinEditAtOnceAndTheTickNeverReadsIt) {
    Start();
    form_->ui().SpinEdit3->stepBy(3);
    EXPECT_EQ(Bench.Threshold, 3);
    form_->ui().SpinEdit3->stepBy(-50);
    EXPECT_EQ(Bench.Threshold, -40);
    Bench.Threshold = 7;
    form_->Timer1Timer();
    EXPECT_EQ(Bench.Threshold, 7);
}

struct ReadoutRow {
    const char* name;
    model::DeviceKind device;
    model::SignalMode signal;
    int level;
    bool noise;
    const char* levelText;    // with a decimal comma
    const char* voltageText;  // with a decimal comma
};

const ReadoutRow kReadouts[] = {
    {"OffAtZero", model::dkOff, model::smSine, 0, false, "0", "0,775"},
    {"OffAtForty", model::dkOff, model::smSine, 40, false, "40", "77,5"},
    {"OffAtMinimum", model::dkOff, model::smSine, -99, false, "-99", "0"},
    {"CompressorAtTen", model::dkCompressor, model::smSine, 10, false, "2,5", "1,0335"},
    {"CompressorAtMinimum", model::dkCompressor, model::smSine, -99, false, "-24,75", "0,0449"},
    {"GeneratorOffSilent", model::dkOff, model::smOff, 0, false, "-inf", "0"},
    {"GeneratorOffNoise", model::dkOff, model::smOff, 0, true, "-5", "0,4358"},
    {"LimiterGeneratorOff", model::dkLimiter, model::smOff, 0, false, "-inf", "0"},
    {"CompressorGeneratorOff", model::dkCompressor, model::smOff, 0, false, "-inf", "0"},
};

class Readouts : public PanelTest, public ::testing::WithParamInterface<ReadoutRow> {};

TEST_P(Readouts, ShowTheLevelAndVoltageUnderCommaAndPointLocales) {
    const ReadoutRow& row = GetParam();
    Start();
    Bench.DeviceKind = row.device;
    Bench.SignalMode = row.signal;
    Bench.NoiseLevel = row.noise ? -5 : -1000;
    form_->ui().SpinEdit2->setValue(row.level);

    UseLocale(QLocale(QLocale::Russian, QLocale::Russia));
    form_->Timer1Timer();
    EXPECT_EQ(form_->ui().Label1->text(), QString::fromUtf8(row.levelText));
    EXPECT_EQ(form_->ui().Label2->text(), QString::fromUtf8(row.voltageText));

    UseLocale(QLocale::c());
    form_->Timer1Timer();
    EXPECT_EQ(form_->ui().Label1->text(), QString::fromUtf8(row.levelText).replace(',', '.'));
    EXPECT_EQ(form_->ui().Label2->text(), QString::fromUtf8(row.voltageText).replace(',', '.'));
}

INSTANTIATE_TEST_SUITE_P(Examples, Readouts, ::testing::ValuesIn(kReadouts),
                         vetrel::testing::RowName());

TEST(ReadoutText, RoundsToItsStepAndMarksSilence) {
    QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(screen::LevelReadout(-200.0), "-inf");
    EXPECT_EQ(screen::LevelReadout(-4000.0), "-inf");
    EXPECT_EQ(screen::LevelReadout(-199.75), "-199,75");
    EXPECT_EQ(screen::LevelReadout(2.125), "2,12") << "an exact half goes to the even neighbour";
    EXPECT_EQ(screen::LevelReadout(160.0), "160");
    EXPECT_EQ(screen::VoltageReadout(1.546328), "1,5463");
    EXPECT_EQ(screen::VoltageReadout(0.0000087), "0");
    EXPECT_EQ(screen::VoltageReadout(77.5), "77,5");
    QLocale::setDefault(previous);
}

TEST_F(PanelTest, AVoltagePastTheRoundingLimitStillReadsWithoutAnError) {
    Start();
    UseLocale(QLocale::c());
    Bench.DeviceKind = model::dkExpander;
    form_->ui().SpinEdit2->setText("999");  // typed past the maximum, the focus still in the edit
    form_->Timer1Timer();
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(form_->ui().Label1->text(), "3996");
    // 0.775 x 10^(3996/20) V = 4.8899...e199 V.
    EXPECT_TRUE(form_->ui().Label2->text().startsWith("4.8899"))
        << form_->ui().Label2->text().toStdString();
    EXPECT_TRUE(form_->ui().Label2->text().endsWith("E199"))
        << form_->ui().Label2->text().toStdString();
    EXPECT_TRUE(form_->ui().OscImage->hasPicture()) << "the tick went on to the oscilloscope";
}

}  // namespace
}  // namespace vetrel::panel::testing
