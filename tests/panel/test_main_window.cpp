// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the main window's layout and properties, and closing.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include "panel/main_form.h"
#include "platform/error_report.h"
#include "platform/image.h"
#include "reference/metodichka.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/start_up_state.h"
#include "tests/support/table_rows.h"

namespace vetrel::panel::testing {
namespace {

using vetrel::testing::PrintTo;

// Checks the main window from creation to closing against tables of expected geometry, captions
// and hints, and against literal ranges and pictures. Each test calls Start itself, which lets
// some of them damage a picture file beforehand and see how start-up copes. Layout tests can query
// the window unshown, whereas those on the frame, focus and closing must show it first. The last
// tests cover failed start pictures, closing and the menu, including a modal box that has to be
// closed from inside its own event loop.
struct Placement {
    const char* name;
    int left, top, width, height;
};

// Every control of the main window where the layout puts it, in the client area.
constexpr Placement kPlacements[] = {
    {"Shape1", 472, 0, 289, 321},      {"Image1", 8, 24, 465, 225},
    {"OscImage", 480, 8, 273, 193},    {"Label2", 624, 288, 73, 18},
    {"Label3", 704, 288, 15, 16},      {"Label1", 496, 288, 73, 18},
    {"Bevel2", 480, 264, 273, 9},      {"TrackBar1", 496, 224, 129, 25},
    {"StaticText5", 520, 208, 81, 18}, {"StaticText6", 496, 248, 130, 18},
    {"SpinEdit3", 304, 214, 41, 23},   {"StaticText7", 232, 216, 65, 18},
    {"TrackBar2", 648, 224, 89, 25},   {"StaticText8", 648, 248, 91, 18},
    {"StaticText4", 664, 208, 59, 18}, {"StaticText3", 576, 288, 27, 20},
    {"SpinEdit1", 96, 62, 57, 23},     {"StaticText1", 16, 64, 75, 17},
    {"SpinEdit2", 96, 96, 57, 24},     {"StaticText2", 16, 96, 75, 33},
    {"Image10", 42, 146, 80, 21},      {"Image11", 42, 168, 80, 21},
    {"Image12", 42, 190, 80, 21},      {"Image2", 212, 54, 80, 21},
    {"Image3", 212, 76, 80, 21},       {"Image4", 212, 98, 80, 21},
    {"Image5", 212, 120, 80, 21},      {"Image6", 212, 142, 80, 21},
    {"Image8", 323, 142, 80, 21},      {"Image7", 212, 164, 80, 21},
    {"Image9", 323, 186, 80, 21},
};

// Expected label text and tool tip, both in UTF-8. An empty hint is checked too: such a label must
// have no tool tip.
struct Caption {
    const char* name;
    const char* text;
    const char* hint;
};

// The runs of spaces in the scale captions are part of the expected text, as they set the figures
// under the slider positions; the comparison is exact.
constexpr Caption kCaptions[] = {
    {"Label1", "0", "Уровень сигнала"},
    {"Label2", "0", "Напряжение"},
    {"Label3", ", В", "Напряжение"},
    {"StaticText3", ", дБ", "Уровень сигнала"},
    {"StaticText1", "Частота, Гц", ""},
    {"StaticText2", "Уровень сигнала, дБ", ""},
    {"StaticText4", "Вольт/дел.", ""},
    {"StaticText5", "Время/дел., мс", ""},
    {"StaticText6", "0.1    0.25   0.5    1.0    1.5", ""},
    {"StaticText7", "Порог, дБ", ""},
    {"StaticText8", "0.5       1.0       2.0", ""},
};

// The picture buttons carry no caption, so only the tool tip is listed; the shared hand cursor is
// checked in the test.
struct ButtonHint {
    const char* name;
    const char* hint;
};

constexpr ButtonHint kButtonHints[] = {
    {"Image10", ""},
    {"Image11", ""},
    {"Image12", ""},
    {"Image2", "Включить ограничитель уровня"},
    {"Image3", "Включить сжиматель"},
    {"Image4", "Включить расширитель"},
    {"Image5", "Включить пикосрезатель"},
    {"Image6", "Включить компандер"},
    {"Image8", "Включить компандер"},
    {"Image7", "Оключить устройство"},
    {"Image9", "Включить генератор шума"},
};

// Uses the untouched picture set, so start-up must finish without a report; the damaged sets have
// tests of their own further down.
TEST_F(PanelTest, StartsWithTheBenchStateAndTheTwoLitButtons) {
    Start();
    vetrel::testing::ExpectStartUpState(Bench, 0);
    EXPECT_TRUE(reports_.empty());
    // Fatal, since without the shared buffer the rest of the start state would mean little.
    ASSERT_NE(PictureBuffer, nullptr);

    EXPECT_TRUE(Shows(form_->ui().Image10, "sinus_light.bmp"));
    EXPECT_TRUE(Shows(form_->ui().Image7, "otkl_light.bmp"));
    // Every other picture button and the oscilloscope screen start without a picture; only the
    // sine and device-off buttons are lit.
    for (platform::TImage* blank :
         {form_->ui().Image2, form_->ui().Image3, form_->ui().Image4, form_->ui().Image5,
          form_->ui().Image6, form_->ui().Image8, form_->ui().Image9, form_->ui().Image11,
          form_->ui().Image12, form_->ui().OscImage}) {
        EXPECT_FALSE(blank->hasPicture()) << blank->objectName().toStdString();
    }
    EXPECT_EQ(form_->ui().Label1->text(), "0");
    EXPECT_EQ(form_->ui().Label2->text(), "0");
    EXPECT_TRUE(form_->ui().SpinEdit1->isEnabled());
    EXPECT_TRUE(form_->ui().SpinEdit2->isEnabled());
    // The interval is in milliseconds, so the bench is refreshed five times a second.
    EXPECT_EQ(form_->Timer1->interval(), 200);
    EXPECT_TRUE(form_->Timer1->isActive());
    // The fixture never sets Form1, so this shows that the main window registered itself in the
    // global pointer.
    EXPECT_EQ(Form1, form_);
    EXPECT_FALSE(Form2->isVisible());
}

TEST_F(PanelTest, EveryControlLiesWhereTheLayoutPutsIt) {
    Start();
    for (const Placement& p : kPlacements) {
        auto* w = form_->centralWidget()->findChild<QWidget*>(p.name);
        ASSERT_NE(w, nullptr) << p.name;
        // The geometry is relative to the parent, so the coordinates mean client positions only
        // together with the parent check that follows.
        EXPECT_EQ(w->geometry(), QRect(p.left, p.top, p.width, p.height)) << p.name;
        EXPECT_EQ(w->parentWidget(), form_->centralWidget()) << p.name;
    }
    // The diagram's picture is smaller than its 465 by 225 control, so its size is checked apart
    // from the geometry above.
    EXPECT_EQ(form_->ui().Image1->picture().width(), 463);
    EXPECT_EQ(form_->ui().Image1->picture().height(), 218);
    EXPECT_TRUE(form_->ui().Image1->transparent());
}

TEST_F(PanelTest, CaptionsHintsAndCursorsAreThoseOfTheLayout) {
    Start();
    for (const Caption& c : kCaptions) {
        // Searches by type as well as name, so a control that is no longer a QLabel is reported as
        // missing.
        auto* label = form_->findChild<QLabel*>(c.name);
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(label->toolTip(), QString::fromUtf8(c.hint)) << c.name;
    }
    for (const ButtonHint& b : kButtonHints) {
        auto* button = form_->findChild<platform::TImage*>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint)) << b.name;
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << b.name;
    }
    // The mask drops the vertical alignment bits, which would otherwise make the comparison fail.
    EXPECT_EQ(form_->ui().Label1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // pixelSize gives -1 for a font set in points, so this also requires the size to be set in
    // pixels.
    EXPECT_EQ(form_->ui().Label1->font().pixelSize(), 15);
    EXPECT_TRUE(form_->ui().Label1->font().bold());
    EXPECT_EQ(form_->font().family(), "Arial");
    EXPECT_EQ(form_->font().pixelSize(), 11);
}

TEST_F(PanelTest, ControlsHaveTheirRangesAndStartValues) {
    Start();
    // The lengths leave room for the extremes: 20000 takes five of six characters, while -99 and
    // -40 take all three. SpinEdit3 has its editor off, so its value is not typed in.
    struct Spin {
        platform::TSpinEdit* edit;
        int min, max, value, increment, maxLength;
        bool editor;
    } spins[] = {
        {form_->ui().SpinEdit1, 20, 20000, 8000, 10, 6, true},
        {form_->ui().SpinEdit2, -99, 40, 0, 1, 3, true},
        {form_->ui().SpinEdit3, -40, 40, 0, 1, 3, false},
    };
    for (const Spin& s : spins) {
        SCOPED_TRACE(s.edit->objectName().toStdString());
        EXPECT_EQ(s.edit->minValue(), s.min);
        EXPECT_EQ(s.edit->maxValue(), s.max);
        EXPECT_EQ(s.edit->value(), s.value);
        EXPECT_EQ(s.edit->increment(), s.increment);
        EXPECT_EQ(s.edit->maxLength(), s.maxLength);
        EXPECT_EQ(s.edit->editorEnabled(), s.editor);
    }
    // Slider values are position numbers, not physical units. By the scale texts, position 3 of
    // TrackBar1 is 0.5 ms per division and position 2 of TrackBar2 is 1.0 V per division.
    EXPECT_EQ(form_->ui().TrackBar1->minimum(), 1);
    EXPECT_EQ(form_->ui().TrackBar1->maximum(), 5);
    EXPECT_EQ(form_->ui().TrackBar1->value(), 3);
    EXPECT_EQ(form_->ui().TrackBar2->minimum(), 1);
    EXPECT_EQ(form_->ui().TrackBar2->maximum(), 3);
    EXPECT_EQ(form_->ui().TrackBar2->value(), 2);
    for (QSlider* bar : {static_cast<QSlider*>(form_->ui().TrackBar1),
                         static_cast<QSlider*>(form_->ui().TrackBar2)}) {
        // A page step of 1 keeps a click beside the handle or a Page key from skipping a scale
        // position.
        EXPECT_EQ(bar->pageStep(), 1);
        EXPECT_EQ(bar->tickInterval(), 1);
        EXPECT_EQ(bar->tickPosition(), QSlider::TicksBelow);
    }
}

TEST_F(PanelTest, WindowIsAFixedCentredVetrelWindowWithTwoMenuEntries) {
    Start();
    form_->ShowCentred();
    // The frame is known only once the window is on screen, so every frame check below depends on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_));
    EXPECT_EQ(form_->windowTitle(), "Vetrel");
    EXPECT_EQ(form_->centralWidget()->size(), QSize(769, 330));
    EXPECT_EQ(form_->centralWidget()->y(), form_->menuBar()->height());
    // Equal minimum and maximum sizes are what make the window impossible to resize.
    EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
    EXPECT_FALSE(form_->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Upper limits, not exact sizes, because the frame and menu heights differ between platforms:
    // 777 leaves 8 pixels beside the 769 wide client area, and 377 leaves 47 around its height of
    // 330.
    EXPECT_LE(form_->frameGeometry().width(), 777);
    EXPECT_LE(form_->frameGeometry().height(), 377);

    // Takes the whole screen, not the area left free by task bars, as the basis for centring.
    const QRect desktop = form_->screen()->geometry();
    const QRect outer = form_->frameGeometry();
    // Integer division drops a half pixel: a 777 wide window on a 1920 wide screen starts at (1920
    // - 777) / 2 = 571. The window has to round the same way to pass.
    EXPECT_EQ(outer.left(), desktop.left() + (desktop.width() - outer.width()) / 2);
    EXPECT_EQ(outer.top(), desktop.top() + (desktop.height() - outer.height()) / 2);

    const QList<QAction*> entries = form_->menuBar()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), "Методические указания");
    EXPECT_EQ(entries[1]->text(), "О программе");
    for (QAction* entry : entries) {
        EXPECT_EQ(entry->menu(), nullptr) << "a menu entry acts directly from the bar";
    }
}

TEST_F(PanelTest, TabMovesThroughTheFiveControlsFromTheTimeBase) {
    Start();
    form_->ShowCentred();
    // focusWidget is null while no window of the application is active, so the window must be
    // activated and the wait must succeed before any key is sent.
    QApplication::setActiveWindow(form_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
    EXPECT_EQ(QApplication::focusWidget(), form_->ui().TrackBar1);
    // The ring after the starting control; its last entry is TrackBar1 again, which proves that
    // Tab wraps round.
    const QWidget* expected[] = {form_->ui().SpinEdit3, form_->ui().TrackBar2,
                                 form_->ui().SpinEdit1, form_->ui().SpinEdit2,
                                 form_->ui().TrackBar1};
    for (const QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    // A disabled spin edit is skipped.
    form_->ui().SpinEdit1->setEnabled(false);
    // SpinEdit1 normally follows TrackBar2, so starting here makes the very next Tab meet the
    // disabled control.
    form_->ui().TrackBar2->setFocus();
    QTest::keyClick(form_->ui().TrackBar2, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form_->ui().SpinEdit2);
}

TEST_F(PanelTest, ControlsOverlapInTheirStackingOrder) {
    Start();
    QWidget* client = form_->centralWidget();
    // The picture buttons lie over the diagram, which lies over the panel's frame.
    EXPECT_EQ(client->childAt(212 + 40, 54 + 10), form_->ui().Image2);
    // childAt returns the topmost widget at a client point. Each point is picked from the
    // placement table: (10, 30) is just inside the diagram, and (475, 300) lies left of the
    // oscilloscope, where only the frame shape reaches.
    EXPECT_EQ(client->childAt(10, 30), form_->ui().Image1);
    EXPECT_EQ(client->childAt(600, 100), form_->ui().OscImage);
    EXPECT_EQ(client->childAt(475, 300), form_->ui().Shape1);
    // Windowed controls lie over the diagram: the generator's controls inside its box.
    auto within = [](QWidget* control, QWidget* hit) {
        return hit == control || control->isAncestorOf(hit);
    };
    EXPECT_TRUE(within(form_->ui().SpinEdit1, client->childAt(120, 70)));
    EXPECT_TRUE(within(form_->ui().SpinEdit3, client->childAt(320, 220)));
}

// The two flags tell which start buttons have a picture after start-up with that file missing.
struct MissingPicture {
    const char* name;
    const char* file;
    bool sineLit;
    bool offLit;
};

class MissingStartPicture : public PanelTest,
                            public ::testing::WithParamInterface<MissingPicture> {};

// Start-up lights the sine button first and gives up the remaining pictures at the first failure:
// without the sine picture both buttons stay blank, while without the other one the sine button is
// already lit.
TEST_P(MissingStartPicture, IsReportedOnceAndStartUpGoesOn) {
    const MissingPicture& row = GetParam();
    // Must come before Start, which loads the pictures. Only the temporary copy is removed.
    RemovePicture(row.file);
    Start();
    // Fatal because the next lines index the first report.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].message, QString("Cannot open file %1.").arg(row.file));
    EXPECT_EQ(reports_[0].title, platform::ApplicationTitle());
    EXPECT_EQ(form_->ui().Image10->hasPicture(), row.sineLit);
    EXPECT_EQ(form_->ui().Image7->hasPicture(), row.offLit);
    if (row.sineLit) {
        EXPECT_TRUE(Shows(form_->ui().Image10, "sinus_light.bmp"));
    }
    // The bench state of the steps before the failure stands, and the ticks work.
    EXPECT_EQ(Bench.DeviceKind, model::dkOff);
    EXPECT_EQ(Bench.PulsePeriod, 2.0);
    EXPECT_NE(PictureBuffer, nullptr);
    ASSERT_NE(Form2, nullptr);
    // At the starting level of 0 dB the tick must show 0.775 V, written with the decimal separator
    // of the current locale, and draw a white trace on the screen.
    form_->Timer1Timer();
    EXPECT_EQ(form_->ui().Label2->text(), QString("0") + QLocale().decimalPoint() + "775");
    EXPECT_TRUE(ScreenLit(3, 59));
    // Counted again after the tick, which must not report the missing picture a second time.
    EXPECT_EQ(reports_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(StartPictures, MissingStartPicture,
                         ::testing::Values(MissingPicture{"Sine", "sinus_light.bmp", false, false},
                                           MissingPicture{"Off", "otkl_light.bmp", true, false}),
                         vetrel::testing::RowName());

TEST_F(PanelTest, AnInvalidStartPictureIsReportedAsSuch) {
    QFile file("otkl_light.bmp");
    // The file exists and opens but holds no bitmap, so the message must differ from the one for a
    // missing file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("\x89PNG\r\n\x1a\n not a bitmap");
    // Closing writes out the buffered bytes before Start reads the file.
    file.close();
    Start();
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].message, "Bitmap image is not valid.");
    // The sine picture is loaded before the damaged one, so it stays in place.
    EXPECT_TRUE(form_->ui().Image10->hasPicture());
    EXPECT_FALSE(form_->ui().Image7->hasPicture());
}

TEST_F(PanelTest, ClosingTheMainWindowClosesTheInstructionsWindowToo) {
    Start();
    form_->ShowCentred();
    form_->N1Click(nullptr);
    ASSERT_TRUE(Form2->isVisible());
    // close returns true only if the window accepted the request. The form object lives on until
    // TearDown, so its state can still be read below.
    EXPECT_TRUE(form_->close());
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(Form2->isVisible());
    // Closing must release the shared buffer and stop the timer together, so that no tick comes
    // after the buffer is gone.
    EXPECT_EQ(PictureBuffer, nullptr);
    EXPECT_FALSE(form_->Timer1->isActive());
}

TEST_F(PanelTest, MenuEntriesOpenTheReferenceWindows) {
    Start();
    form_->ShowCentred();
    // Triggers the menu action instead of calling its handler, so the connection between them is
    // tested as well.
    form_->ui().N1->trigger();
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(Form2->windowTitle(), "Методические указания");
    // The about box is modal: answer it from inside its own event loop.
    bool sawIt = false;
    // Has to be queued before the trigger below, which does not return until the box is closed.
    // The zero timeout fires once the box's event loop runs.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        sawIt = modal != nullptr && modal->windowTitle() == "О программе";
        // Closing the box ends its loop and lets the trigger return; without it the test would
        // hang. The title is noted first, so a wrong box is closed too and then fails the check.
        if (modal != nullptr) {
            modal->close();
        }
    });
    form_->ui().N3->trigger();
    EXPECT_TRUE(sawIt);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace vetrel::panel::testing
