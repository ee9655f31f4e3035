// SPDX-License-Identifier: GPL-3.0-or-later
// The oscilloscope screen: colour, graticule and trace, pixel for pixel.
#include <algorithm>

#include "panel/main_form.h"
#include "platform/image.h"
#include "tests/panel/panel_fixture.h"

namespace vetrel::panel::testing {
namespace {

constexpr platform::TColor kScreen = 0x365230;

class Oscilloscope : public PanelTest {
protected:
    void Tick() {
        form_->Timer1Timer();
        ASSERT_TRUE(form_->ui().OscImage->hasPicture());
        ASSERT_EQ(form_->ui().OscImage->picture().width(), 273);
        ASSERT_EQ(form_->ui().OscImage->picture().height(), 193);
    }

    // Rows of the white pixels, top and bottom.
    std::pair<int, int> LitRowRange() const {
        int top = 193, bottom = -1;
        for (int y = 0; y < 193; ++y) {
            for (int x = 0; x < 273; ++x) {
                if (ScreenLit(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return {top, bottom};
    }

    void ExpectLit(std::initializer_list<std::pair<int, int>> points, const char* name) {
        for (auto [x, y] : points) {
            EXPECT_TRUE(ScreenLit(x, y)) << name << ": (" << x << ", " << y << ")";
        }
        if (HasFailure()) {
            SaveScreen(name);
        }
    }
};

TEST_F(Oscilloscope, StartStateShowsTheSineOverTheGraticule) {
    Start();
    Tick();
    ExpectLit({{0, 96}, {1, 77}, {2, 63}, {3, 59}, {4, 67}, {5, 83}, {6, 103}, {7, 122}, {8, 132}},
              "start_state");
    EXPECT_EQ(LitRowRange(), std::make_pair(59, 133));
    // The last line ends at (271, 96), which is never lit; column 272 holds only the graticule.
    EXPECT_FALSE(ScreenLit(271, 96));
    for (int y = 0; y < 193; ++y) {
        EXPECT_FALSE(ScreenLit(272, y)) << y;
    }
    // Everything that is neither trace nor graticule shows the screen's colour.
    for (int y = 0; y < 193; ++y) {
        for (int x = 0; x < 273; ++x) {
            const platform::TColor c = ScreenPixel(x, y);
            ASSERT_TRUE(c == kScreen || c == platform::clBlack || c == platform::clWhite)
                << x << ", " << y;
        }
    }
}

// Once the screen has its picture, which covers the control edge to edge, the window no longer
// paints the diagram beneath it; until then the diagram shows through.
TEST_F(Oscilloscope, ScreenCoversWhatLiesBeneathOnlyOnceItHasItsPicture) {
    Start();
    platform::TImage* osc = form_->ui().OscImage;
    EXPECT_FALSE(osc->testAttribute(Qt::WA_OpaquePaintEvent));
    Tick();
    EXPECT_TRUE(osc->testAttribute(Qt::WA_OpaquePaintEvent));
    // What the window shows there is the screen's picture, pixel for pixel.
    const QImage shown =
        osc->parentWidget()->grab(osc->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, osc->picture().image().convertToFormat(QImage::Format_RGB32));
}

TEST_F(Oscilloscope, GraticuleIsDottedOnSixByFourDivisions) {
    Start();
    Bench.SignalMode = model::smOff;
    Tick();
    auto blackIn = [&](auto pixelAt, int length) {
        int black = 0;
        for (int i = 0; i < length; ++i) {
            const platform::TColor c = pixelAt(i);
            EXPECT_TRUE(c == platform::clBlack || c == kScreen) << i;
            black += c == platform::clBlack;
        }
        return black;
    };
    for (int x : {0, 45, 90, 135, 180, 225, 270}) {
        const int black = blackIn([&](int y) { return ScreenPixel(x, y == 96 ? 95 : y); }, 193);
        EXPECT_GT(black, 193 / 3) << "vertical line at " << x;
        EXPECT_LT(black, 193) << "dotted, not solid, at " << x;
    }
    for (int y : {0, 48, 144, 192}) {
        const int black = blackIn([&](int x) { return ScreenPixel(x, y); }, 273);
        EXPECT_GT(black, 273 / 3) << "horizontal line at " << y;
        EXPECT_LT(black, 273) << y;
    }
    // Between the lines only the screen's colour.
    EXPECT_EQ(ScreenPixel(20, 20), kScreen);
    EXPECT_EQ(ScreenPixel(46, 49), kScreen);
}

TEST_F(Oscilloscope, GeneratorOffDrawsTheZeroLineToColumn270) {
    Start();
    form_->RadioButton9Click(nullptr);
    Tick();
    for (int x = 0; x <= 270; ++x) {
        EXPECT_TRUE(ScreenLit(x, 96)) << x;
    }
    EXPECT_FALSE(ScreenLit(271, 96));
    EXPECT_FALSE(ScreenLit(272, 96));
    EXPECT_EQ(LitRowRange(), std::make_pair(96, 96));
}

TEST_F(Oscilloscope, PeakClipperCutsTheSineAtTheThreshold) {
    Start();
    form_->ui().SpinEdit3->setValue(-10);
    ASSERT_EQ(Bench.Threshold, -10);
    form_->RadioButton4Click(nullptr);
    Tick();
    ExpectLit({{1, 84}, {2, 84}, {3, 84}, {4, 84}, {5, 84}, {6, 103}, {7, 108}, {8, 108}},
              "peak_clipper");
    EXPECT_EQ(LitRowRange(), std::make_pair(84, 108));
}

TEST_F(Oscilloscope, CompressorSettlesAfterEachStepOfTheRadioPulse) {
    Start();
    form_->RadioButton2Click(nullptr);
    form_->RadioButton7Click(nullptr);
    Tick();
    ExpectLit({{1, 77}, {2, 32}, {91, 89}, {181, 91}}, "compressor_radio_pulse");
    EXPECT_EQ(Bench.EnvelopeTarget, -1.5);
}

TEST_F(Oscilloscope, NoiseOfThePlainChannelRepeatsFromRunToRun) {
    Start();
    form_->CheckBox2Click(nullptr);
    ASSERT_EQ(Bench.NoiseLevel, -5);
    form_->ui().SpinEdit2->setValue(-20);
    Tick();
    ExpectLit({{1, 124}, {2, 121}, {3, 70}, {4, 111}, {5, 108}}, "plain_channel_noise");
}

TEST_F(Oscilloscope, FarOffPointsAreDrawnToTheEdge) {
    Start();
    Bench.DeviceKind = model::dkExpander;
    form_->ui().SpinEdit2->setValue(40);
    form_->ui().TrackBar2->setValue(1);
    Tick();
    // The trace leaves the screen at the top and bottom edges; lines toward the far points
    // still cross the whole screen height.
    EXPECT_EQ(LitRowRange(), std::make_pair(0, 192));
    EXPECT_TRUE(reports_.empty());
}

}  // namespace
}  // namespace vetrel::panel::testing
