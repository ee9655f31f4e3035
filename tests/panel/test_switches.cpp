// SPDX-License-Identifier: GPL-3.0-or-later
// The diagram's switches: what each click does to the bench, the pictures and the hints, and
// what a missing picture leaves behind.
#include <QFile>
#include <QLabel>
#include <QTest>
#include <functional>

#include "panel/main_form.h"
#include "panel/switch_table.h"
#include "platform/image.h"
#include "tests/panel/panel_fixture.h"

namespace vetrel::panel::testing {
namespace {

class Switches : public PanelTest {
protected:
    // A real click at the middle of the box at (left, top) of the client area: whatever lies
    // topmost there receives it.
    void ClickAt(int left, int top) {
        QWidget* hit = form_->centralWidget()->childAt(left + 40, top + 10);
        ASSERT_NE(hit, nullptr);
        QTest::mouseClick(hit, Qt::LeftButton, {},
                          hit->mapFrom(form_->centralWidget(), QPoint(left + 40, top + 10)));
    }

    QImage Look(platform::TImage* button) const { return button->picture().image(); }

    // Takes `picture` away and clicks through `handler`: the click reports the missing file,
    // once.
    void ClickWithout(const char* picture, void (TForm1::*handler)(QObject*)) {
        RemovePicture(picture);
        (form_->*handler)(nullptr);
        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_EQ(reports_[0].message,
                  QStringLiteral("Cannot open file ") + QLatin1String(picture) + QLatin1Char('.'));
    }
};

// The switch table's buttons of one role, in its order; each test names its row by the alias.
std::vector<Switch> SwitchesOf(SwitchRole role) {
    std::vector<Switch> rows;
    for (const Switch& s : kSwitches) {
        if (s.role == role) {
            rows.push_back(s);
        }
    }
    return rows;
}

struct SwitchName {
    std::string operator()(const ::testing::TestParamInfo<Switch>& info) const {
        return info.param.alias;
    }
};

class DeviceClick : public Switches, public ::testing::WithParamInterface<Switch> {};

TEST_P(DeviceClick, DimsTheOldDeviceLightsTheNewAndRepaintsTheNoiseButton) {
    const Switch& row = GetParam();
    Start();
    form_->RadioButton2Click(nullptr);  // from the compressor
    const double levelBefore = Bench.OutputLevel;
    // Handlers from the tables are called through std::invoke: GCC's vptr sanitizer checks the
    // wrong object in a `form_->*handler` call.
    std::invoke(row.handler, form_, nullptr);
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(Bench.DeviceKind, row.choice);
    // Every button of the device lit (both halves of the compander), the compressor's dim.
    for (const Switch& s : SwitchesOf(SwitchRole::Device)) {
        if (s.choice == row.choice) {
            EXPECT_TRUE(Shows(ButtonOf(*form_, s), s.litFile)) << s.layoutName;
        }
    }
    if (row.choice != model::dkCompressor) {
        EXPECT_TRUE(Shows(form_->ui().Image3, "szhim_dark.bmp"));
    }
    // The noise generator can be switched only with the compander or the device off.
    const bool noiseSwitchable = row.choice == model::dkCompander || row.choice == model::dkOff;
    EXPECT_TRUE(
        Shows(form_->ui().Image9, noiseSwitchable ? "genshum_dark.bmp" : "genshum_gray.bmp"));
    EXPECT_EQ(form_->ui().Image9->toolTip(), "Включить генератор шума");
    // A device click changes neither the signal nor the generator's controls, and computes
    // nothing.
    EXPECT_EQ(Bench.SignalMode, model::smSine);
    EXPECT_TRUE(form_->ui().SpinEdit1->isEnabled());
    EXPECT_TRUE(Shows(form_->ui().Image10, "sinus_light.bmp"));
    EXPECT_EQ(Bench.OutputLevel, levelBefore);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeviceClick, ::testing::ValuesIn(SwitchesOf(SwitchRole::Device)),
                         SwitchName());

class SignalClick : public Switches, public ::testing::WithParamInterface<Switch> {};

TEST_P(SignalClick, SetsTheModeTheGeneratorControlsAndTheSignalButtons) {
    const Switch& row = GetParam();
    Start();
    form_->RadioButton9Click(nullptr);  // from the generator off
    std::invoke(row.handler, form_, nullptr);
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(Bench.SignalMode, row.choice);
    const bool controlsEnabled = row.choice != model::smOff;
    EXPECT_EQ(form_->ui().SpinEdit1->isEnabled(), controlsEnabled);
    EXPECT_EQ(form_->ui().SpinEdit2->isEnabled(), controlsEnabled);
    for (const Switch& s : SwitchesOf(SwitchRole::Signal)) {
        EXPECT_TRUE(Shows(ButtonOf(*form_, s), s.choice == row.choice ? s.litFile : s.dimFile))
            << s.layoutName;
    }
    // A signal click leaves the device and the noise generator alone.
    EXPECT_EQ(Bench.DeviceKind, model::dkOff);
    EXPECT_TRUE(Shows(form_->ui().Image7, "otkl_light.bmp"));
    EXPECT_FALSE(form_->ui().Image9->hasPicture());
    EXPECT_EQ(form_->ui().SpinEdit1->value(), 8000) << "values survive disabling";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalClick, ::testing::ValuesIn(SwitchesOf(SwitchRole::Signal)),
                         SwitchName());

struct NoiseStep {
    const char* what;
    void (TForm1::*click)(QObject*);
    int noiseLevel;
    const char* picture;
    const char* hint;
};

// Clicks from the start, each with the noise button it leaves.
const NoiseStep kNoiseSteps[] = {
    // Straight after start the device is off: one click switches the noise on.
    {"toggle, device off", &TForm1::CheckBox2Click, -5, "genshum_light.bmp",
     "Выключить генератор шума"},
    // With the compressor the noise button goes grey and does nothing; the state survives.
    {"compressor", &TForm1::RadioButton2Click, -5, "genshum_gray.bmp", "Выключить генератор шума"},
    {"toggle, compressor", &TForm1::CheckBox2Click, -5, "genshum_gray.bmp",
     "Выключить генератор шума"},
    // Back to the compander: lit again without a toggle; a second toggle restores -1000.
    {"compander", &TForm1::RadioButton5Click, -5, "genshum_light.bmp", "Выключить генератор шума"},
    {"toggle, compander", &TForm1::CheckBox2Click, -1000, "genshum_dark.bmp",
     "Включить генератор шума"},
};

TEST_F(Switches, NoiseToggleWorksOnlyWithTheCompanderOrTheDeviceOff) {
    Start();
    for (const NoiseStep& step : kNoiseSteps) {
        SCOPED_TRACE(step.what);
        std::invoke(step.click, form_, nullptr);
        EXPECT_EQ(Bench.NoiseLevel, step.noiseLevel);
        EXPECT_TRUE(Shows(form_->ui().Image9, step.picture));
        EXPECT_EQ(form_->ui().Image9->toolTip(), step.hint);
    }
    EXPECT_TRUE(reports_.empty());
}

TEST_F(Switches, ClickingTheLitDeviceKeepsItLit) {
    Start();
    form_->RadioButton5Click(nullptr);
    form_->RadioButton5Click(nullptr);
    EXPECT_EQ(Bench.DeviceKind, model::dkCompander);
    EXPECT_TRUE(Shows(form_->ui().Image6, "szhim_light.bmp"));
    EXPECT_TRUE(Shows(form_->ui().Image8, "rassh_light.bmp"));
    EXPECT_TRUE(Shows(form_->ui().Image7, "otkl_dark.bmp"));
}

struct BoxClick {
    const char* button;
    int left, top;
    model::DeviceKind device;
    model::SignalMode signal;
};

TEST_F(Switches, RealClicksOnTheBoxesReachTheirButtons) {
    Start();
    form_->ShowCentred();
    const BoxClick clicks[] = {
        {"Image2", 212, 54, model::dkLimiter, model::smSine},
        {"Image3", 212, 76, model::dkCompressor, model::smSine},
        {"Image4", 212, 98, model::dkExpander, model::smSine},
        {"Image5", 212, 120, model::dkPeakClipper, model::smSine},
        {"Image6", 212, 142, model::dkCompander, model::smSine},
        {"Image7", 212, 164, model::dkOff, model::smSine},
        {"Image8", 323, 142, model::dkCompander, model::smSine},
        {"Image11", 42, 168, model::dkCompander, model::smRadioPulse},
        {"Image12", 42, 190, model::dkCompander, model::smOff},
        {"Image10", 42, 146, model::dkCompander, model::smSine},
    };
    for (const BoxClick& c : clicks) {
        ClickAt(c.left, c.top);
        EXPECT_EQ(Bench.DeviceKind, c.device) << c.button;
        EXPECT_EQ(Bench.SignalMode, c.signal) << c.button;
    }
    ClickAt(323, 186);
    EXPECT_EQ(Bench.NoiseLevel, -5);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(Switches, ReadoutsFollowAClickAtTheNextTick) {
    Start();
    form_->ShowCentred();
    UseLocale(QLocale(QLocale::Russian, QLocale::Russia));
    form_->ui().SpinEdit2->setValue(10);
    form_->Timer1Timer();
    EXPECT_EQ(form_->ui().Label1->text(), "10");
    ClickAt(212, 76);  // the compressor
    EXPECT_EQ(form_->ui().Label1->text(), "10") << "nothing is recomputed by the click";
    form_->Timer1Timer();
    EXPECT_EQ(form_->ui().Label1->text(), "2,5");
    EXPECT_EQ(form_->ui().Label2->text(), "1,0335");
}

// A missing picture ends a click at the paint step that needs it: what came before stands,
// nothing after it runs, and the next click that needs the file tries again.
TEST_F(Switches, AFailedDimEndsTheDeviceClickBeforeAnythingChanges) {
    Start();
    form_->RadioButton5Click(nullptr);
    const QImage expanderBefore = Look(form_->ui().Image8);
    ASSERT_NO_FATAL_FAILURE(ClickWithout("rassh_dark.bmp", &TForm1::RadioButton1Click));
    EXPECT_EQ(Bench.DeviceKind, model::dkCompander);
    EXPECT_TRUE(Shows(form_->ui().Image6, "szhim_dark.bmp")) << "the compressor half was dimmed";
    EXPECT_EQ(Look(form_->ui().Image8), expanderBefore);
    EXPECT_FALSE(form_->ui().Image2->hasPicture());
}

TEST_F(Switches, AFailedLightLeavesTheNewDeviceSetAndTheNoiseButtonAsItWas) {
    Start();
    form_->RadioButton2Click(nullptr);
    const QImage noiseBefore = Look(form_->ui().Image9);
    ASSERT_NO_FATAL_FAILURE(ClickWithout("ou_light.bmp", &TForm1::RadioButton1Click));
    EXPECT_TRUE(Shows(form_->ui().Image3, "szhim_dark.bmp"));
    EXPECT_FALSE(form_->ui().Image2->hasPicture());
    EXPECT_EQ(Bench.DeviceKind, model::dkLimiter);
    EXPECT_EQ(Look(form_->ui().Image9), noiseBefore);

    // The next click that needs the file tries again.
    CopyPicture(QStringLiteral(VETREL_PICTURES_DIR "/ou_light.bmp"), "ou_light.bmp");
    form_->RadioButton1Click(nullptr);
    EXPECT_EQ(reports_.size(), 1u);
    EXPECT_TRUE(Shows(form_->ui().Image2, "ou_light.bmp"));
}

TEST_F(Switches, AFailedNoiseButtonLeavesOnlyItsPicture) {
    Start();
    ASSERT_NO_FATAL_FAILURE(ClickWithout("genshum_gray.bmp", &TForm1::RadioButton4Click));
    EXPECT_EQ(Bench.DeviceKind, model::dkPeakClipper);
    EXPECT_TRUE(Shows(form_->ui().Image7, "otkl_dark.bmp"));
    EXPECT_TRUE(Shows(form_->ui().Image5, "pikosr_light.bmp"));
    EXPECT_FALSE(form_->ui().Image9->hasPicture());
}

TEST_F(Switches, AFailedSignalPictureStopsTheRepaintAtThatButton) {
    Start();
    ASSERT_NO_FATAL_FAILURE(ClickWithout("radioimp_dark.bmp", &TForm1::RadioButton9Click));
    EXPECT_EQ(Bench.SignalMode, model::smOff);
    EXPECT_FALSE(form_->ui().SpinEdit1->isEnabled());
    EXPECT_FALSE(form_->ui().SpinEdit2->isEnabled());
    EXPECT_TRUE(Shows(form_->ui().Image10, "sinus_dark.bmp"));
    EXPECT_FALSE(form_->ui().Image11->hasPicture());
    EXPECT_FALSE(form_->ui().Image12->hasPicture());
}

TEST_F(Switches, AFailedNoiseToggleKeepsTheSwappedLevelButNotThePictureOrHint) {
    Start();
    ASSERT_NO_FATAL_FAILURE(ClickWithout("genshum_light.bmp", &TForm1::CheckBox2Click));
    EXPECT_EQ(Bench.NoiseLevel, -5);
    EXPECT_EQ(form_->ui().Image9->toolTip(), "Включить генератор шума");
    EXPECT_FALSE(form_->ui().Image9->hasPicture());
}

TEST_F(Switches, AReplacedPictureShowsAtTheNextRepaint) {
    Start();
    form_->RadioButton6Click(nullptr);
    EXPECT_TRUE(Shows(form_->ui().Image11, "radioimp_dark.bmp"));
    CopyPicture("genshum_gray.bmp", "radioimp_dark.bmp");
    form_->RadioButton6Click(nullptr);
    EXPECT_TRUE(Shows(form_->ui().Image11, "genshum_gray.bmp"));
}

}  // namespace
}  // namespace vetrel::panel::testing
