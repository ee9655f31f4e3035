// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a scaled screen: it grows by the factor as a whole, and the pictures (the
// diagram, the buttons over its boxes, the oscilloscope) are the scale-1 pictures enlarged pixel
// for pixel by one rule, each logical pixel of the window a block of device pixels whichever
// control paints it, with no colour blended.
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "panel/main_form.h"
#include "panel/switch_table.h"
#include "panel/switches.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "tests/panel/panel_fixture.h"
#include "tests/scaling/screen_scale.h"
#include "tests/support/diagram_boxes.h"
#include "tests/support/table_rows.h"

namespace vetrel::panel::testing {
namespace {

using vetrel::testing::PrintTo;

using scaling::Scale;

// Every picture button of the switch table with the look it shows in these tests, and the box
// of the diagram it lies over (the box's top-left corner in the diagram; every box is 80 x 21).
struct ButtonOverBox {
    const char* button;
    pictures::Look look;
    vetrel::testing::DiagramBox box;
};

using pictures::Look;
using namespace vetrel::testing;  // the boxes
constexpr ButtonOverBox kButtons[] = {
    {"Image10", Look::Lit, kSineBox},       {"Image11", Look::Dim, kRadioPulseBox},
    {"Image12", Look::Dim, kSignalOffBox},  {"Image2", Look::Dim, kLimiterBox},
    {"Image3", Look::Lit, kCompressorBox},  {"Image4", Look::Dim, kExpanderBox},
    {"Image5", Look::Dim, kPeakClipperBox}, {"Image6", Look::Lit, kCompanderCompressorBox},
    {"Image7", Look::Lit, kDeviceOffBox},   {"Image8", Look::Lit, kCompanderExpanderBox},
    {"Image9", Look::Grey, kNoiseBox},
};

constexpr QRgb kOrange = 0xFFFFCC99;  // the boxes' field
constexpr QRgb kBlack = 0xFF000000;

std::string Name(const QString& text) {
    return text.toStdString();
}

class ScaledWindow : public PanelTest {
protected:
    void SetUp() override {
        outputDir_ = QDir::currentPath();  // the fixture moves into a temporary directory
        PanelTest::SetUp();
        Start();
        // Ticks come only when a test asks, so that the two pictures compared show one state.
        form_->Timer1->stop();
        for (const ButtonOverBox& b : kButtons) {
            PaintButton(Button(b), PictureOf(*SwitchNamed(b.button), b.look));
        }
        form_->Timer1Timer();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_));
        ASSERT_EQ(form_->devicePixelRatio(), Scale().value());
    }

    platform::TImage* Button(const ButtonOverBox& b) const {
        return form_->findChild<platform::TImage*>(b.button);
    }

    QRect InWindow(const QWidget* w) const { return QRect(w->mapTo(form_, QPoint()), w->size()); }

    // The window as drawn at scale 1, into a picture of device pixel ratio 1.
    QImage ScaleOne() const {
        QImage image(form_->size(), QImage::Format_RGB32);
        image.setDevicePixelRatio(1);
        image.fill(Qt::magenta);
        form_->render(&image);
        return image;
    }

    // The window as drawn on the scaled screen, in device pixels.
    QImage Grab() const {
        const QPixmap pixmap = form_->grab();
        EXPECT_EQ(pixmap.devicePixelRatio(), Scale().value());
        return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    }

    QString outputDir_;

    void Save(const QImage& image, const std::string& what) const {
        image.save(outputDir_ + QStringLiteral("/scaling_x") + Scale().text + QLatin1Char('_') +
                   QString::fromStdString(what) + QStringLiteral(".png"));
    }
};

// The logical pixels of a picture control that show its picture: the control's rectangle in
// the window, as far as the picture reaches, less what the controls stacked above it cover
// that are not pictures (a spin edit over the diagram draws its own way). Those are cut out with
// a margin of one logical pixel, since their edges are rounded by their own rules.
struct PictureArea {
    QRect rect;
    std::vector<QRect> cutOut;

    bool Contains(int x, int y) const {
        if (!rect.contains(x, y)) {
            return false;
        }
        for (const QRect& r : cutOut) {
            if (r.contains(x, y)) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(ScaledWindow, GrowsAsAWholeByTheFactorKeepingItsLogicalLayout) {
    // The fixed size stays 769 x 330 below the menu bar in logical pixels...
    EXPECT_EQ(form_->centralWidget()->size(), QSize(769, 330));
    EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
    EXPECT_EQ(form_->size(), QSize(769, 330 + form_->menuBar()->height()));
    EXPECT_EQ(form_->ui().Image1->geometry(), QRect(8, 24, 465, 225));
    EXPECT_EQ(form_->ui().OscImage->geometry(), QRect(480, 8, 273, 193));
    // ...and the screen shows it enlarged by the factor.
    const QImage grab = Grab();
    EXPECT_EQ(grab.size(), Scale().DeviceRect(QRect(QPoint(), form_->size())).size());
}

// Text is drawn anew at the device size, not enlarged, so its ink may move by up to a logical
// pixel at each edge where glyphs are hinted differently; beyond that it scales with the window.
TEST_F(ScaledWindow, TextScalesWithTheWindow) {
    const QImage one = ScaleOne();
    const QImage grab = Grab();
    const double s = Scale().value();
    auto ink = [](const QImage& image, const QRect& area) {
        const QRgb ground = image.pixel(area.topLeft());
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixel(x, y) != ground) {
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box;
    };
    int labels = 0;
    for (const QLabel* label : form_->centralWidget()->findChildren<QLabel*>()) {
        if (label->text().trimmed().isEmpty()) {
            continue;
        }
        ++labels;
        SCOPED_TRACE(Name(label->objectName()));
        const QRect logical = InWindow(label);
        const QRect at1 = ink(one, logical);
        const QRect atS = ink(grab, Scale().DeviceRect(logical));
        ASSERT_FALSE(at1.isEmpty());
        ASSERT_FALSE(atS.isEmpty());
        const double slack = s + 1;
        EXPECT_NEAR(atS.left(), at1.left() * s, slack);
        EXPECT_NEAR(atS.right() + 1, (at1.right() + 1) * s, slack);
        EXPECT_NEAR(atS.top(), at1.top() * s, slack);
        EXPECT_NEAR(atS.bottom() + 1, (at1.bottom() + 1) * s, slack);
    }
    EXPECT_GE(labels, 11);
}

TEST_F(ScaledWindow, PicturesAreTheScaleOnePicturesEnlargedPixelForPixel) {
    const QImage one = ScaleOne();
    const QImage grab = Grab();
    ASSERT_EQ(grab.size(), Scale().DeviceRect(one.rect()).size());
    const QImage expected = Scale().Enlarge(one);

    QWidget* client = form_->centralWidget();
    const QObjectList stack = client->children();  // bottom to top
    std::vector<platform::TImage*> pictures = {form_->ui().Image1, form_->ui().OscImage};
    for (const ButtonOverBox& b : kButtons) {
        pictures.push_back(Button(b));
    }
    int mismatches = 0;
    for (platform::TImage* picture : pictures) {
        SCOPED_TRACE(Name(picture->objectName()));
        ASSERT_TRUE(picture->hasPicture());
        PictureArea area;
        area.rect = InWindow(picture) &
                    QRect(InWindow(picture).topLeft(), picture->picture().image().size());
        // Pixels of the picture, plus what shows through its transparent ones.
        std::set<QRgb> palette;
        const QImage& bitmap = picture->picture().image();
        const QRgb key = bitmap.pixel(0, bitmap.height() - 1);
        for (qsizetype i = stack.indexOf(picture) + 1; i < stack.size(); ++i) {
            auto* above = qobject_cast<QWidget*>(stack[i]);
            if (above != nullptr && above->isVisible() &&
                qobject_cast<platform::TImage*>(above) == nullptr) {
                area.cutOut.push_back(InWindow(above).adjusted(-1, -1, 1, 1));
            }
        }
        // Pictures stacked above this one are checked as pictures of their own.
        std::vector<QRect> picturesAbove;
        for (qsizetype i = stack.indexOf(picture) + 1; i < stack.size(); ++i) {
            if (auto* above = qobject_cast<platform::TImage*>(stack[i])) {
                picturesAbove.push_back(InWindow(above));
            }
        }
        for (int y = area.rect.top(); y <= area.rect.bottom(); ++y) {
            for (int x = area.rect.left(); x <= area.rect.right(); ++x) {
                const QRgb own = bitmap.pixel(x - area.rect.left(), y - area.rect.top());
                palette.insert(picture->transparent() && own == key ? one.pixel(x, y) : own);
            }
        }
        const QRect device = Scale().DeviceRect(area.rect);
        std::set<QRgb> foreign;
        for (int dy = device.top(); dy <= device.bottom(); ++dy) {
            for (int dx = device.left(); dx <= device.right(); ++dx) {
                const int x = Scale().LogicalOf(dx);
                const int y = Scale().LogicalOf(dy);
                if (!area.Contains(x, y)) {
                    continue;
                }
                const QRgb got = grab.pixel(dx, dy);
                if (got != expected.pixel(dx, dy)) {
                    if (++mismatches <= 5) {
                        ADD_FAILURE()
                            << "device pixel " << dx << ", " << dy << " (logical " << x << ", " << y
                            << ") is " << std::hex << got << ", not " << expected.pixel(dx, dy);
                    }
                }
                bool covered = false;
                for (const QRect& r : picturesAbove) {
                    covered = covered || r.contains(x, y);
                }
                if (!covered && palette.count(got | 0xFF000000u) == 0) {
                    foreign.insert(got);
                }
            }
        }
        EXPECT_TRUE(foreign.empty()) << foreign.size() << " colours not in the picture, e.g. "
                                     << std::hex << (foreign.empty() ? 0 : *foreign.begin());
    }
    EXPECT_EQ(mismatches, 0);
    if (HasFailure()) {
        Save(grab, "actual");
        Save(expected, "expected");
    }
}

// The device rectangle a button's marker colour fills must be the device rectangle of the box's
// frame in the diagram beneath, found in the grab with the buttons hidden.
TEST_F(ScaledWindow, EveryButtonCoversExactlyItsBox) {
    // One box for every switch of the table. Checked at run time: GCC's undefined-behaviour
    // sanitizer makes a pointer into the table no constant expression.
    ASSERT_EQ(std::size(kButtons), kSwitches.size());
    for (const ButtonOverBox& b : kButtons) {
        ASSERT_NE(SwitchNamed(b.button), nullptr) << b.button;
        Button(b)->hide();
    }
    const QImage diagram = Grab();
    const QPoint origin = InWindow(form_->ui().Image1).topLeft();

    std::map<std::string, QRect> frames;
    for (const ButtonOverBox& b : kButtons) {
        SCOPED_TRACE(b.button);
        const QRect box(origin + QPoint(b.box.left, b.box.top), QSize(80, 21));
        // The box's orange field: all orange reached from inside its top-left field pixel
        // (logical box pixel 1, 1, whose device block contains this point under any rounding).
        const double s = Scale().value();
        const QPoint seed(int((box.left() + 1.5) * s), int((box.top() + 1.5) * s));
        ASSERT_EQ(diagram.pixel(seed), kOrange);
        QRect field;
        std::vector<QPoint> todo = {seed};
        std::set<std::pair<int, int>> seen = {{seed.x(), seed.y()}};
        while (!todo.empty()) {
            const QPoint p = todo.back();
            todo.pop_back();
            field |= QRect(p, QSize(1, 1));
            for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint q = p + step;
                if (diagram.rect().contains(q) && diagram.pixel(q) == kOrange &&
                    seen.insert({q.x(), q.y()}).second) {
                    todo.push_back(q);
                }
            }
        }
        // The frame: the black run outwards from the field's corners (no line of the diagram
        // meets a box at a corner).
        auto walk = [&](QPoint p, QPoint step) {
            while (diagram.pixel(p + step) == kBlack) {
                p += step;
            }
            return p;
        };
        const int top = walk(field.topLeft(), QPoint(0, -1)).y();
        const int left = walk(field.topLeft(), QPoint(-1, 0)).x();
        const int bottom = walk(field.bottomRight(), QPoint(0, 1)).y();
        const int right = walk(field.bottomRight(), QPoint(1, 0)).x();
        const QRect frame(QPoint(left, top), QPoint(right, bottom));
        EXPECT_EQ(frame, Scale().DeviceRect(box));
        frames[b.button] = frame;
    }

    // Each button filled with a colour of its own, found nowhere in the window's pictures.
    std::map<std::string, QRgb> markers;
    int n = 0;
    for (const ButtonOverBox& b : kButtons) {
        const platform::TColor marker = platform::RGBColor(1, 2 + 3 * n, 250 - 2 * n);
        ++n;
        platform::TCanvas& canvas = Button(b)->canvas();
        canvas.setBrushColor(marker);
        canvas.FillRect(0, 0, 80, 21);
        markers[b.button] = 0xFF000000u | platform::PixelOf(marker);
        Button(b)->show();
    }
    const QImage grab = Grab();
    struct Fill {
        QRect rect;
        int count = 0;
    };
    std::map<QRgb, Fill> fills;
    for (int y = 0; y < grab.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(grab.constScanLine(y));
        for (int x = 0; x < grab.width(); ++x) {
            Fill& fill = fills[line[x]];
            fill.rect |= QRect(x, y, 1, 1);
            ++fill.count;
        }
    }
    for (const ButtonOverBox& b : kButtons) {
        SCOPED_TRACE(b.button);
        const Fill& fill = fills[markers[b.button]];
        EXPECT_EQ(fill.rect, frames[b.button]);
        EXPECT_EQ(fill.count, fill.rect.width() * fill.rect.height()) << "not one solid rectangle";
    }
    if (HasFailure()) {
        Save(diagram, "boxes");
        Save(grab, "markers");
    }
}

// A picture control alone, at every position modulo four logical pixels: the blocks of its
// pixels lie on the window's grid wherever the control is, also inside another widget, and they
// fill exactly the control's device rectangle, no more and no less.
struct Placing {
    const char* name;
    bool transparent;
    QPoint holder;  // where the control's parent lies in the window; (0, 0): the window itself
};

constexpr Placing kPlacings[] = {
    {"Opaque", false, {0, 0}},
    {"Transparent", true, {0, 0}},
    {"InsideAWidgetAtAnOddPlace", false, {5, 3}},
};

class PicturePlacing : public ::testing::TestWithParam<Placing> {};

TEST_P(PicturePlacing, BlocksFollowTheWindowsGridAtEveryPosition) {
    const Placing& row = GetParam();
    constexpr QRgb kFace = 0xFF2040C0;
    constexpr int kW = 80, kH = 21;
    // Every pixel its own colour, except the transparent colour (bottom-left) in column 5 too.
    QImage picture(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            picture.setPixel(x, y, qRgb(3 * x, 12 * y, 0x11));
        }
        picture.setPixel(5, y, qRgb(0, 12 * (kH - 1), 0x11));
    }
    QWidget window;
    window.resize(kW + 16, kH + 16);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(kFace));
    window.setPalette(palette);
    QWidget holder(&window);
    holder.setGeometry(QRect(row.holder, window.size()));
    auto* image = new platform::TImage(&holder);
    image->setPicture(picture);
    image->setTransparent(row.transparent);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.devicePixelRatio(), Scale().value());

    int wrong = 0;
    for (int top = 0; top < 4; ++top) {
        for (int left = 0; left < 4; ++left) {
            image->move(QPoint(left, top) + QPoint(8, 8) - row.holder);
            const QRect placed(QPoint(left + 8, top + 8), QSize(kW, kH));
            const QImage grab = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect device = Scale().DeviceRect(placed);
            int here = 0;
            for (int dy = device.top() - 2; dy <= device.bottom() + 2; ++dy) {
                for (int dx = device.left() - 2; dx <= device.right() + 2; ++dx) {
                    QRgb expected = kFace;
                    if (device.contains(dx, dy)) {
                        const QRgb own = picture.pixel(Scale().LogicalOf(dx) - placed.left(),
                                                       Scale().LogicalOf(dy) - placed.top());
                        const bool cutOut = row.transparent && own == picture.pixel(0, kH - 1);
                        expected = cutOut ? kFace : own;
                    }
                    here += grab.pixel(dx, dy) != expected;
                }
            }
            EXPECT_EQ(here, 0) << "control at " << placed.left() << ", " << placed.top();
            if (here != 0 && wrong == 0) {
                grab.save(QStringLiteral("scaling_x") + Scale().text + QStringLiteral("_") +
                          QString::fromLatin1(row.name) + QStringLiteral(".png"));
            }
            wrong += here;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PicturePlacing, ::testing::ValuesIn(kPlacings),
                         vetrel::testing::RowName());

}  // namespace
}  // namespace vetrel::panel::testing
