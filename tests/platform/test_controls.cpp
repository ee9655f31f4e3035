// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/table_rows.h"

namespace vetrel::platform {
namespace {

using vetrel::testing::PrintTo;

// Writes the actual picture next to the test's output so a mismatch can be looked at.
void SaveActual(const QImage& image, const std::string& name) {
    image.save(QString::fromStdString(name + "_actual.png"));
}

QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xFF000000u;
}

// How many pixels of `image` differ from the colour `expected(x, y)` gives for them; the
// picture is saved as NAME_actual.png when any does.
template <class Expected>
int WrongPixels(const QImage& image, Expected expected, const std::string& name) {
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            wrong += At(image, x, y) != QColor(expected(x, y)).rgb() ? 1 : 0;
        }
    }
    if (wrong != 0) {
        SaveActual(image, name);
    }
    return wrong;
}

// --- Track bar -------------------------------------------------------------------------------

// The time base selector as the main window lays it out.
void LayOutTimeBase(TTrackBar& bar) {
    bar.setGeometry(0, 0, 129, 25);
    bar.setMinimum(1);
    bar.setMaximum(5);
    bar.setValue(3);
    bar.setPageStep(1);
}

TEST(TrackBar, HorizontalWithATickAtEveryPositionBelow) {
    TTrackBar bar;
    LayOutTimeBase(bar);
    EXPECT_EQ(bar.orientation(), Qt::Horizontal);
    EXPECT_EQ(bar.tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(bar.tickInterval(), 1);
    EXPECT_EQ(bar.singleStep(), 1);
    EXPECT_EQ(bar.focusPolicy(), Qt::StrongFocus);
}

struct TrackKeyCase {
    const char* name;
    Qt::Key key;
    int from;
    int to;
};

// Range 0..10 with a page of 2 tells line and page steps apart.
const TrackKeyCase kTrackKeys[] = {
    {"LeftTowardsMinimum", Qt::Key_Left, 5, 4},
    {"UpTowardsMinimum", Qt::Key_Up, 5, 4},
    {"RightTowardsMaximum", Qt::Key_Right, 5, 6},
    {"DownTowardsMaximum", Qt::Key_Down, 5, 6},
    {"PageUpAPageTowardsMinimum", Qt::Key_PageUp, 5, 3},
    {"PageDownAPageTowardsMaximum", Qt::Key_PageDown, 5, 7},
    {"HomeToMinimum", Qt::Key_Home, 5, 0},
    {"EndToMaximum", Qt::Key_End, 5, 10},
    {"StopsAtMinimum", Qt::Key_Left, 0, 0},
    {"PageStopsAtMaximum", Qt::Key_PageDown, 9, 10},
};

class TrackBarKeys : public ::testing::TestWithParam<TrackKeyCase> {};

TEST_P(TrackBarKeys, MoveThePosition) {
    TTrackBar bar;  // the form library's start: 0..10, page 2
    bar.resize(129, 25);
    bar.setValue(GetParam().from);
    QTest::keyClick(&bar, GetParam().key);
    EXPECT_EQ(bar.value(), GetParam().to);
}

INSTANTIATE_TEST_SUITE_P(Keys, TrackBarKeys, ::testing::ValuesIn(kTrackKeys),
                         vetrel::testing::RowName());

TEST(TrackBar, MouseMovesTheThumb) {
    TTrackBar bar;
    LayOutTimeBase(bar);
    bar.show();
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.tickPosition = bar.tickPosition();
    option.tickInterval = bar.tickInterval();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    const QRect handle =
        bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &bar);

    // A click on the groove beside the thumb moves it a page that way.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() - 3, handle.center().y()));
    EXPECT_EQ(bar.value(), 4);

    // Dragging the thumb to the left end moves it to the minimum.
    option.sliderPosition = option.sliderValue = bar.value();
    const QRect moved =
        bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &bar);
    QTest::mousePress(&bar, Qt::LeftButton, {}, moved.center());
    QMouseEvent drag(QEvent::MouseMove, QPointF(1, moved.center().y()),
                     bar.mapToGlobal(QPointF(1, moved.center().y())), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&bar, &drag);
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(1, moved.center().y()));
    EXPECT_EQ(bar.value(), 1);
}

// --- Shape -----------------------------------------------------------------------------------

struct ShapeCase {
    const char* name;
    int width;
    int height;
    int penWidth;
    QColor brush;  // invalid: the button face
};

const ShapeCase kShapes[] = {
    {"PanelFrameTwoPixels", 29, 32, 2, QColor()},
    {"OnePixel", 12, 9, 1, QColor(Qt::red)},
    {"ThreePixels", 15, 11, 3, QColor(0, 128, 255)},
    {"PenWiderThanHalfFillsAll", 6, 8, 4, QColor(Qt::red)},
};

class ShapePixels : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapePixels, OutlineInsideFilledWithBrush) {
    const ShapeCase& c = GetParam();
    TShape shape;
    shape.resize(c.width, c.height);
    shape.setPenWidth(c.penWidth);
    if (c.brush.isValid()) {
        shape.setBrushColor(c.brush);
    }
    const QRgb fill = (c.brush.isValid() ? c.brush : shape.palette().color(QPalette::Button)).rgb();
    const QRgb black = QColor(Qt::black).rgb();
    ASSERT_NE(fill, black);

    const QImage image = shape.grab().toImage();
    ASSERT_EQ(image.size(), QSize(c.width, c.height));
    const auto expected = [&](int x, int y) {
        const int edge = std::min({x, y, c.width - 1 - x, c.height - 1 - y});
        return edge < c.penWidth ? black : fill;
    };
    EXPECT_EQ(WrongPixels(image, expected, std::string("shape_") + c.name), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapePixels, ::testing::ValuesIn(kShapes),
                         vetrel::testing::RowName());

// --- Bevel -----------------------------------------------------------------------------------

// The bevel on a plain background of its own colour, with distinct shadow and highlight.
struct BevelFixture {
    QWidget background;
    TBevel* bevel;
    QColor ground{20, 90, 40};
    QColor shadow{100, 0, 0};
    QColor highlight{0, 0, 220};

    BevelFixture(int width, int height, TBevel::Shape shape) {
        QPalette palette = background.palette();
        palette.setColor(QPalette::Window, ground);
        palette.setColor(QPalette::Dark, shadow);
        palette.setColor(QPalette::Light, highlight);
        background.setPalette(palette);
        background.setAutoFillBackground(true);
        background.resize(width + 4, height + 4);
        bevel = new TBevel(&background);
        bevel->setShape(shape);
        bevel->setGeometry(2, 2, width, height);
    }
    // The picture of the bevel's own rectangle, over the background.
    QImage grab() { return background.grab(bevel->geometry()).toImage(); }
};

TEST(Bevel, FrameIsAShadowOutlineOverAHighlightOneDownRight) {
    const int w = 12, h = 9;
    BevelFixture f(w, h, TBevel::frame);
    const QImage image = f.grab();
    ASSERT_EQ(image.size(), QSize(w, h));
    const auto expected = [&](int x, int y) {
        const bool onShadow =
            ((x == 0 || x == w - 2) && y <= h - 2) || ((y == 0 || y == h - 2) && x <= w - 2);
        const bool onHighlight =
            ((x == 1 || x == w - 1) && y >= 1) || ((y == 1 || y == h - 1) && x >= 1);
        return onShadow ? f.shadow : onHighlight ? f.highlight : f.ground;
    };
    EXPECT_EQ(WrongPixels(image, expected, "bevel_frame"), 0);
    // A few pixels spelled out: corners of both outlines and what they leave uncovered.
    EXPECT_EQ(At(image, 0, 0), f.shadow.rgb());
    EXPECT_EQ(At(image, w - 2, h - 2), f.shadow.rgb());
    EXPECT_EQ(At(image, 1, 1), f.highlight.rgb());
    EXPECT_EQ(At(image, w - 1, h - 1), f.highlight.rgb());
    EXPECT_EQ(At(image, w - 1, 0), f.ground.rgb());
    EXPECT_EQ(At(image, 0, h - 1), f.ground.rgb());
    EXPECT_EQ(At(image, 3, 3), f.ground.rgb());
}

TEST(Bevel, BottomLineIsShadowOverHighlightAlongTheBottom) {
    const int w = 30, h = 9;
    BevelFixture f(w, h, TBevel::bottomLine);
    const QImage image = f.grab();
    ASSERT_EQ(image.size(), QSize(w, h));
    const auto expected = [&](int, int y) {
        return y == h - 2 ? f.shadow : y == h - 1 ? f.highlight : f.ground;
    };
    EXPECT_EQ(WrongPixels(image, expected, "bevel_bottom_line"), 0);
}

}  // namespace
}  // namespace vetrel::platform
