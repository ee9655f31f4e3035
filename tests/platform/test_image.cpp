// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <functional>
#include <string>

#include "platform/image.h"
#include "tests/platform/pixel_art.h"

namespace vetrel::platform {
namespace {

using test::Art;
using test::ExpectArt;
using test::Palette;

constexpr TColor kFace = RGBColor(212, 208, 200);  // what lies under the control
constexpr TColor kOrange = RGBColor(255, 204, 153);
constexpr TColor kBlack = clBlack;
constexpr TColor kWhite = clWhite;
const Palette kColours = {{'-', kFace}, {'w', kWhite}, {'o', kOrange}, {'k', kBlack}};

bool WaitUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A face-coloured parent with one picture control of 8 x 3 pixels at (2, 1).
struct Panel {
    QWidget parent;
    TImage* image;

    Panel() {
        parent.resize(12, 5);
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(PixelOf(kFace)));
        parent.setPalette(palette);
        image = new TImage(&parent);
        image->setGeometry(2, 1, 8, 3);
        parent.show();
    }

    QImage grab() { return parent.grab().toImage(); }
};

TEST(PictureControl, ShowsNothingUntilItsCanvasIsFirstUsedThenAWhiteBitmapOfItsSize) {
    Panel panel;
    EXPECT_FALSE(panel.image->hasPicture());
    EXPECT_TRUE(panel.image->picture().isEmpty());
    const Art untouched = {"------------", "------------", "------------", "------------",
                           "------------"};
    ExpectArt(panel.grab(), untouched, kColours, "image_before_canvas");

    TCanvas& canvas = panel.image->canvas();
    EXPECT_TRUE(panel.image->hasPicture());
    EXPECT_EQ(panel.image->picture().width(), 8);
    EXPECT_EQ(panel.image->picture().height(), 3);
    EXPECT_EQ(&panel.image->canvas(), &canvas);  // one canvas for the control's life
    ExpectArt(panel.grab(),
              {"------------", "--wwwwwwww--", "--wwwwwwww--", "--wwwwwwww--", "------------"},
              kColours, "image_first_canvas");

    canvas.setBrushColor(kOrange);
    canvas.FillRect(1, 1, 3, 2);
    canvas.setPenColor(kBlack);
    canvas.MoveTo(0, 2);
    canvas.LineTo(8, 2);
    ExpectArt(panel.grab(),
              {"------------", "--wwwwwwww--", "--woowwwww--", "--kkkkkkkk--", "------------"},
              kColours, "image_drawn");

    // The bitmap keeps its size when the control grows; the rest shows what lies beneath.
    panel.image->resize(10, 4);
    EXPECT_EQ(panel.image->picture().width(), 8);
    ExpectArt(panel.grab(),
              {"------------", "--wwwwwwww--", "--woowwwww--", "--kkkkkkkk--", "------------"},
              kColours, "image_grown");
}

TEST(PictureControl, APictureIsShownUnscaledAtTheTopLeft) {
    Panel panel;
    panel.image->setPicture(test::BitmapFromArt({"ok", "ko"}, kColours).image());
    EXPECT_TRUE(panel.image->hasPicture());
    ExpectArt(panel.grab(),
              {"------------", "--ok--------", "--ko--------", "------------", "------------"},
              kColours, "image_small_picture");
}

TEST(PictureControl, TransparentLeavesOutTheColourOfTheBottomLeftPixel) {
    Panel panel;
    panel.image->setPicture(
        test::BitmapFromArt({"wwoooowk", "wkoowwok", "wwwwwwko"}, kColours).image());
    ExpectArt(panel.grab(),
              {"------------", "--wwoooowk--", "--wkoowwok--", "--wwwwwwko--", "------------"},
              kColours, "image_opaque");

    panel.image->setTransparent(true);
    ExpectArt(panel.grab(),
              {"------------", "----oooo-k--", "---koo--ok--", "--------ko--", "------------"},
              kColours, "image_transparent");

    // Drawing changes what is cut out: now the bottom-left pixel is orange.
    TCanvas& canvas = panel.image->canvas();
    canvas.setBrushColor(kOrange);
    canvas.FillRect(0, 2, 1, 3);
    ExpectArt(panel.grab(),
              {"------------", "--ww----wk--", "--wk--ww-k--", "---wwwwwk---", "------------"},
              kColours, "image_transparent_redrawn");
}

// Pictures of many colours, each but the transparent one shown as it is: 4 colours (as many as a
// cut-out held as one bitmap a colour holds), 5 (one more: an 8-bit cut-out), 200 colours, each
// several times (fewer than an 8-bit cut-out holds, most looked up past the first few), and 300
// colours (more than it holds). The transparent colour lies at the bottom left, along the last
// row and at every seventh pixel of the others. The picture is given before the control is made
// transparent, or after (then it is held as its cut-out alone where that holds it), and is given
// back whole either way.
TEST(PictureControl, TransparentKeepsEveryColourOfAPictureOfManyColours) {
    constexpr int kWidth = 40;
    constexpr int kHeight = 16;
    struct Way {
        int kinds;
        bool transparentFirst;
    };
    for (const Way way : {Way{4, true}, Way{5, true}, Way{200, false}, Way{200, true},
                          Way{300, false}, Way{300, true}}) {
        const int kinds = way.kinds;
        SCOPED_TRACE(kinds);
        SCOPED_TRACE(way.transparentFirst ? "made transparent first" : "picture first");
        QWidget parent;
        parent.resize(kWidth, kHeight);
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(PixelOf(kFace)));
        parent.setPalette(palette);
        auto* image = new TImage(&parent);
        image->setGeometry(0, 0, kWidth, kHeight);
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        const QRgb transparent = PixelOf(kOrange);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int n = y * kWidth + x;
                const int c = (n * 37) % kinds;  // neighbours differ
                picture.setPixel(
                    x, y,
                    y == kHeight - 1 || n % 7 == 3 ? transparent : qRgb(c % 256, c % 256, c / 256));
            }
        }
        if (way.transparentFirst) {
            image->setTransparent(true);
            image->setPicture(picture);
        } else {
            image->setPicture(picture);
            image->setTransparent(true);
        }
        EXPECT_EQ(image->pictureSize(), picture.size());
        parent.show();
        const QImage shown = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int cutOut = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool cut = picture.pixel(x, y) == transparent;
                ASSERT_EQ(shown.pixel(x, y), cut ? PixelOf(kFace) : picture.pixel(x, y))
                    << "at " << x << ", " << y;
                cutOut += cut ? 1 : 0;
            }
        }
        // The last row and every seventh of the 600 pixels above it, from the fourth.
        EXPECT_EQ(cutOut, kWidth + 86);
        EXPECT_EQ(image->picture().image(), picture);
    }
}

// Given to a control already transparent, as the window's diagram is, a picture is painted cut
// out at once, and is still the whole picture when read, drawn on or made opaque afterwards.
TEST(PictureControl, APictureGivenToATransparentControlIsShownCutOutAndKeptWhole) {
    const QImage given =
        test::BitmapFromArt({"wwoooowk", "wkoowwok", "wwwwwwko"}, kColours).image();
    const Art cutOut = {"------------", "----oooo-k--", "---koo--ok--", "--------ko--",
                        "------------"};
    const Art opaque = {"------------", "--wwoooowk--", "--wkoowwok--", "--wwwwwwko--",
                        "------------"};
    struct Case {
        const char* name;
        std::function<void(TImage&)> then;
        Art shown;
        bool pictureAsGiven;
    };
    const Case cases[] = {
        {"AsGiven", [](TImage&) {}, cutOut, true},
        {"ItsPictureRead", [](TImage& i) { EXPECT_EQ(i.picture().width(), 8); }, cutOut, true},
        {"MadeOpaque", [](TImage& i) { i.setTransparent(false); }, opaque, true},
        // Now the bottom-left pixel is orange, the colour cut out.
        {"DrawnOn",
         [](TImage& i) {
             TCanvas& canvas = i.canvas();
             canvas.setBrushColor(kOrange);
             canvas.FillRect(0, 2, 1, 3);
         },
         {"------------", "--ww----wk--", "--wk--ww-k--", "---wwwwwk---", "------------"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        panel.image->setTransparent(true);
        panel.image->setPicture(given);
        EXPECT_TRUE(panel.image->hasPicture());
        EXPECT_EQ(panel.image->pictureSize(), QSize(8, 3));
        c.then(*panel.image);
        ExpectArt(panel.grab(), c.shown, kColours, "image_given_transparent");
        if (c.pictureAsGiven) {
            EXPECT_EQ(panel.image->picture().image(), given);
            ExpectArt(panel.grab(), c.shown, kColours, "image_given_transparent_read");
        }
    }
}

// Transparent: made so after the picture is given, or before (the picture held as its cut-out).
TEST(PictureControl, OnADoubledScreenEveryPixelBecomesAnUnblendedTwoByTwoBlock) {
    enum class Way { Opaque, MadeTransparent, GivenToATransparentControl };
    for (const Way way : {Way::Opaque, Way::MadeTransparent, Way::GivenToATransparentControl}) {
        const bool transparent = way != Way::Opaque;
        SCOPED_TRACE(int(way));
        TImage image;
        image.resize(4, 3);
        const TBitmap picture = test::BitmapFromArt({"wkow", "kokw", "owkw"}, kColours);
        if (way == Way::GivenToATransparentControl) {
            image.setTransparent(true);
        }
        image.setPicture(picture.image());
        image.setTransparent(transparent);

        QImage screen(8, 6, QImage::Format_RGB32);
        screen.fill(QColor::fromRgb(PixelOf(kFace)));
        screen.setDevicePixelRatio(2.0);
        image.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);

        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                const TColor source = picture.pixel(x / 2, y / 2);
                const TColor cutOut = picture.pixel(0, 2);  // the bottom-left pixel's colour
                const TColor expected = transparent && source == cutOut ? kFace : source;
                EXPECT_EQ(ColorOfPixel(screen.pixel(x, y)), expected) << x << ", " << y;
            }
        }
        if (::testing::Test::HasFailure()) {
            screen.save(transparent ? "image_scaled_transparent.actual.png"
                                    : "image_scaled_opaque.actual.png");
        }
    }
}

TEST(PictureControl, RepaintsOnScreenAfterEachBurstOfDrawing) {
    Panel panel;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel.parent));
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++paints;
            }
            return false;
        }
    } counter;
    panel.image->installEventFilter(&counter);
    TCanvas& canvas = panel.image->canvas();
    for (int burst = 0; burst < 3; ++burst) {
        SCOPED_TRACE(burst);
        const int before = counter.paints;
        for (int k = 0; k < 285; ++k) {
            canvas.MoveTo(0, k % 3);
            canvas.LineTo(8, k % 3);
        }
        EXPECT_TRUE(WaitUntil([&] { return counter.paints > before; }));
    }
}

TEST(PictureControl, ALeftClickInsideIsOneClick) {
    struct ClickCase {
        const char* name;
        std::function<void(TImage&)> act;
        int clicks;
    };
    const ClickCase cases[] = {
        {"LeftClick", [](TImage& i) { QTest::mouseClick(&i, Qt::LeftButton); }, 1},
        {"RightClick", [](TImage& i) { QTest::mouseClick(&i, Qt::RightButton); }, 0},
        {"ReleasedOutside",
         [](TImage& i) {
             QTest::mousePress(&i, Qt::LeftButton, {}, QPoint(2, 2));
             QTest::mouseRelease(&i, Qt::LeftButton, {}, QPoint(30, 2));
         },
         0},
        {"DoubleClick",
         [](TImage& i) {
             QTest::mouseClick(&i, Qt::LeftButton, {}, QPoint(2, 2));
             QTest::mouseDClick(&i, Qt::LeftButton, {}, QPoint(2, 2));
             QTest::mouseRelease(&i, Qt::LeftButton, {}, QPoint(2, 2));
         },
         1},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        QSignalSpy spy(panel.image, &TImage::clicked);
        c.act(*panel.image);
        EXPECT_EQ(spy.count(), c.clicks);
    }
}

TEST(PictureControl, ShowsItsHintOnHoverAndKeepsTheHandCursor) {
    Panel panel;
    TImage& image = *panel.image;
    // As the window layout sets them.
    image.setCursor(QCursor(Qt::PointingHandCursor));
    image.setToolTip(QString::fromUtf8("Включить сжиматель"));
    image.canvas().FillRect(0, 0, 8, 3);
    QImage replacement(8, 3, QImage::Format_RGB32);
    replacement.fill(Qt::black);
    image.setPicture(replacement);
    EXPECT_EQ(image.cursor().shape(), Qt::PointingHandCursor);

    auto hover = [&image] {
        QHelpEvent event(QEvent::ToolTip, QPoint(3, 1), image.mapToGlobal(QPoint(3, 1)));
        QApplication::sendEvent(&image, &event);
    };
    hover();
    EXPECT_TRUE(WaitUntil([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("Включить сжиматель"));

    // No hint, no tip.
    QToolTip::hideText();
    ASSERT_TRUE(WaitUntil([] { return !QToolTip::isVisible(); }));
    image.setToolTip(QString());
    hover();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QToolTip::isVisible());
}

}  // namespace
}  // namespace vetrel::platform
