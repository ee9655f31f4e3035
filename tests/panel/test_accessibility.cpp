// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology reads of the main window: every control's name, role and
// description, the readouts' current text, the picture buttons' checked states, and a press
// through the accessibility interface.
#include <QAccessible>
#include <QAction>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "panel/accessibility_state.h"
#include "panel/main_form.h"
#include "platform/image.h"
#include "tests/panel/panel_fixture.h"

namespace vetrel::panel::testing {
namespace {

// Drives the main window through Qt's accessibility interfaces and compares the answers with a
// table of controls and with the global Bench. SetUp installs the accessibility support before
// Start builds the window, and the tests then look controls up by object name. Presses are
// delivered later by the event loop, so a test waits for the click or checks that it has not come
// yet. Other tests call the form's handlers directly and then read the resulting texts and checked
// states.
class Accessibility : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        InstallAccessibility();
        Start();
    }

    // Gives null when the form has no widget of that name, so a caller that dereferences the
    // result at once, as Checked does, must pass an existing name.
    QAccessibleInterface* Interface(const char* name) const {
        QWidget* widget = form_->findChild<QWidget*>(QString::fromLatin1(name));
        return widget == nullptr ? nullptr : QAccessible::queryAccessibleInterface(widget);
    }

    // Presses a picture button through its action interface, as a screen reader does, and
    // lets the event loop deliver the click.
    void Press(const char* name) {
        QAccessibleInterface* button = Interface(name);
        // A failed assertion leaves only Press; the calling test goes on with its own checks.
        ASSERT_NE(button, nullptr) << name;
        ASSERT_NE(button->actionInterface(), nullptr) << name;
        // The spy must exist before the action, because it counts only signals sent after it is
        // connected.
        QSignalSpy clicks(form_->findChild<platform::TImage*>(QString::fromLatin1(name)),
                          &platform::TImage::clicked);
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Waits up to 5 seconds for the posted click and goes on as soon as the count is 1, so a
        // normal press costs little time.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.count() == 1; }, 5000)) << name;
    }

    bool Checked(const char* name) const { return Interface(name)->state().checked; }
};

// One expected row per child of the client area. Object names are read as Latin-1, while name and
// description hold UTF-8 Cyrillic and must go through fromUtf8 before a comparison.
struct Accessible {
    const char* object;
    QAccessible::Role role;
    const char* name;
    const char* description;
};

// Every control of the main window's client area, in the layout's (stacking) order. The names come
// from the control's caption, the title beside it or the label of the diagram box under it; the
// descriptions from the hint, or say what the control belongs to where it has no hint. Shape1
// and Bevel2 are drawn lines with nothing to read.
const Accessible kControls[] = {
    {"Shape1", QAccessible::Client, "", ""},
    {"Image1", QAccessible::Graphic, "Структурная схема стенда",
     "Генератор звуковых частот подаёт сигнал на устройство: ограничитель уровня, сжиматель, "
     "расширитель, пикосрезатель, компандер или прямой канал. Генератор шума подключён между "
     "сжимателем и расширителем компандера и к прямому каналу. Прямоугольники схемы — кнопки "
     "выбора"},
    {"OscImage", QAccessible::Graphic, "Осциллограф",
     "Экран осциллографа: сигнал на выходе устройства"},
    {"Label2", QAccessible::StaticText, "Напряжение на выходе, В", "Напряжение"},
    {"Label3", QAccessible::StaticText, ", В", "Напряжение"},
    {"Label1", QAccessible::StaticText, "Уровень сигнала на выходе, дБ", "Уровень сигнала"},
    {"Bevel2", QAccessible::Client, "", ""},
    {"Image2", QAccessible::Button, "Ограничитель уровня", "Включить ограничитель уровня"},
    {"Image3", QAccessible::Button, "Сжиматель", "Включить сжиматель"},
    {"Image4", QAccessible::Button, "Расширитель", "Включить расширитель"},
    {"Image5", QAccessible::Button, "Пикосрезатель", "Включить пикосрезатель"},
    {"Image6", QAccessible::Button, "Компандер: сжиматель", "Включить компандер"},
    {"Image7", QAccessible::Button, "Устройство отключено", "Отключить устройство"},
    {"Image8", QAccessible::Button, "Компандер: расширитель", "Включить компандер"},
    {"Image9", QAccessible::Button, "Генератор шума", "Включить генератор шума"},
    {"Image10", QAccessible::Button, "Синус", "Сигнал генератора"},
    {"Image11", QAccessible::Button, "Радиоимпульс", "Сигнал генератора"},
    {"Image12", QAccessible::Button, "Сигнал отключен", "Сигнал генератора"},
    {"TrackBar1", QAccessible::Slider, "Время/дел., мс",
     "Положения 1–5: 0.1, 0.25, 0.5, 1.0, 1.5 мс на деление"},
    {"StaticText5", QAccessible::StaticText, "Время/дел., мс", ""},
    {"StaticText6", QAccessible::StaticText, "0.1    0.25   0.5    1.0    1.5", ""},
    {"SpinEdit3", QAccessible::SpinBox, "Порог, дБ", "Порог регуляторов устройства"},
    {"StaticText7", QAccessible::StaticText, "Порог, дБ", ""},
    {"TrackBar2", QAccessible::Slider, "Вольт/дел.", "Положения 1–3: 0.5, 1.0, 2.0 В на деление"},
    {"StaticText8", QAccessible::StaticText, "0.5       1.0       2.0", ""},
    {"StaticText4", QAccessible::StaticText, "Вольт/дел.", ""},
    {"StaticText3", QAccessible::StaticText, ", дБ", "Уровень сигнала"},
    {"SpinEdit1", QAccessible::SpinBox, "Частота, Гц", "Генератор звуковых частот"},
    {"StaticText1", QAccessible::StaticText, "Частота, Гц", ""},
    {"SpinEdit2", QAccessible::SpinBox, "Уровень сигнала, дБ", "Генератор звуковых частот"},
    {"StaticText2", QAccessible::StaticText, "Уровень сигнала, дБ", ""},
};

// Walks the children by index, so a control that moves in the stacking order fails here even if
// its texts are right. A new control needs a row at the matching position.
TEST_F(Accessibility, EveryControlHasItsNameRoleAndDescription) {
    QAccessibleInterface* client = QAccessible::queryAccessibleInterface(form_->centralWidget());
    ASSERT_NE(client, nullptr);
    // Has to be a fatal check: the loop below uses the child's index for kControls too, and extra
    // children would read past the end of the table.
    ASSERT_EQ(client->childCount(), static_cast<int>(std::size(kControls)))
        << "a control of the window is missing from the table, or the table names one too many";
    for (int i = 0; i < client->childCount(); ++i) {
        const Accessible& row = kControls[i];
        SCOPED_TRACE(row.object);
        QAccessibleInterface* child = client->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->object()->objectName(), QString::fromLatin1(row.object));
        EXPECT_EQ(child->role(), row.role);
        EXPECT_EQ(child->text(QAccessible::Name), QString::fromUtf8(row.name));
        EXPECT_EQ(child->text(QAccessible::Description), QString::fromUtf8(row.description));
        // Checks the way back up as well, since a client may navigate from a control to its
        // parent.
        EXPECT_EQ(child->parent(), client);
    }
}

TEST_F(Accessibility, TheWindowAndItsMenuEntriesAreNamedByTheirCaptions) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form_);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Vetrel");

    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form_->menuBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::MenuBar);
    // Fatal because the loop asks for children 0 and 1 and uses them without a null check.
    ASSERT_EQ(bar->childCount(), 2);
    const char* const captions[] = {"Методические указания", "О программе"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(bar->child(i)->role(), QAccessible::MenuItem);
        EXPECT_EQ(bar->child(i)->text(QAccessible::Name), QString::fromUtf8(captions[i]));
    }
}

// Goes through the whole controls table, so graphics, sliders, spin boxes and static texts are
// covered along with the buttons.
TEST_F(Accessibility, OnlyThePictureButtonsOfferPress) {
    for (const Accessible& row : kControls) {
        SCOPED_TRACE(row.object);
        QAccessibleInterface* control = Interface(row.object);
        ASSERT_NE(control, nullptr);
        // A control may have no action interface at all; that counts as an empty list of actions.
        const QStringList actions =
            control->actionInterface() ? control->actionInterface()->actionNames() : QStringList();
        // Comparing two booleans checks both directions: a button without press fails, and so does
        // a label or slider that offers it.
        EXPECT_EQ(actions.contains(QAccessibleActionInterface::pressAction()),
                  row.role == QAccessible::Button);
    }
}

// One press and the complete bench expected after it, so a press that changes a setting it should
// leave alone is caught too.
struct PressStep {
    const char* button;
    model::DeviceKind device;
    model::SignalMode signal;
    int noiseLevel;
};

// Presses from the start (sine, device off, noise off), each with the bench it leaves. The noise
// button does nothing while the peak clipper is in the chain and toggles with the compander.
const PressStep kPresses[] = {
    {"Image11", model::dkOff, model::smRadioPulse, -1000},
    {"Image12", model::dkOff, model::smOff, -1000},
    {"Image10", model::dkOff, model::smSine, -1000},
    {"Image2", model::dkLimiter, model::smSine, -1000},
    {"Image3", model::dkCompressor, model::smSine, -1000},
    {"Image4", model::dkExpander, model::smSine, -1000},
    {"Image5", model::dkPeakClipper, model::smSine, -1000},
    {"Image9", model::dkPeakClipper, model::smSine, -1000},
    {"Image6", model::dkCompander, model::smSine, -1000},
    {"Image9", model::dkCompander, model::smSine, -5},
    {"Image8", model::dkCompander, model::smSine, -5},
    {"Image7", model::dkOff, model::smSine, -5},
    {"Image9", model::dkOff, model::smSine, -1000},
};

// The steps share one window and build on each other, so their order matters. Image9 leaves the
// noise level at -1000 under the peak clipper, but under the compander it changes it to -5; that
// value survives Image8 and Image7 until the last Image9 press returns it to -1000.
TEST_F(Accessibility, PressingAPictureButtonClicksIt) {
    for (const PressStep& step : kPresses) {
        SCOPED_TRACE(step.button);
        Press(step.button);
        EXPECT_EQ(Bench.DeviceKind, step.device);
        EXPECT_EQ(Bench.SignalMode, step.signal);
        EXPECT_EQ(Bench.NoiseLevel, step.noiseLevel);
    }
    // The last rows leave the device off and the noise off, hence the light picture on Image7 and
    // the dark one on Image9.
    EXPECT_TRUE(Shows(form_->ui().Image7, "otkl_light.bmp"));
    EXPECT_TRUE(Shows(form_->ui().Image9, "genshum_dark.bmp"));
    EXPECT_TRUE(reports_.empty());
}

TEST_F(Accessibility, APressReturnsBeforeTheClickAndDoesNothingOnADisabledButton) {
    // The click comes from the event loop, so a client's call is never held by a handler (or by
    // the error box a failing one opens).
    QAccessibleInterface* compressor = Interface("Image3");
    compressor->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // No event loop has run since the action, so the device must still be the one from the start.
    EXPECT_EQ(Bench.DeviceKind, model::dkOff);
    EXPECT_TRUE(QTest::qWaitFor([] { return Bench.DeviceKind == model::dkCompressor; }, 5000));

    form_->ui().Image4->setEnabled(false);
    // The spy watches the signal itself; the device alone could not tell a lost click from one
    // that a handler ignored.
    QSignalSpy clicks(form_->ui().Image4, &platform::TImage::clicked);
    Interface("Image4")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // There is nothing to wait for when no click is expected, so the queue is emptied by hand to
    // give a wrongly posted click its chance to arrive.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks.count(), 0);
    // Still the compressor chosen by the first press, not the expander of Image4.
    EXPECT_EQ(Bench.DeviceKind, model::dkCompressor);
}

// The name has to stay the fixed caption while the value follows the text, otherwise a reader
// would announce a bare number without saying what it measures.
TEST_F(Accessibility, ReadoutsKeepTheirNameAndShowTheirTextAfterATick) {
    // Russian uses a decimal comma, which the expected texts after the tick contain. TearDown
    // restores the earlier default.
    UseLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // The two values after the tick belong together: 2.5 dB relative to 0.775 V is 0.775 *
    // 10^(2.5/20), about 1.0335 V.
    const struct {
        const char* object;
        const char* name;
        const char* atStart;
        const char* afterTick;  // the compressor at a generator level of 10 dB
    } readouts[] = {
        {"Label1", "Уровень сигнала на выходе, дБ", "0", "2,5"},
        {"Label2", "Напряжение на выходе, В", "0", "1,0335"},
    };
    // Reads the text by two routes, as the Value string and through the text interface, and both
    // must agree. The fatal assertions leave only this lambda, so the other readout is still
    // checked.
    auto expectShows = [this](const char* object, const char* name, const char* text) {
        SCOPED_TRACE(object);
        QAccessibleInterface* readout = Interface(object);
        ASSERT_NE(readout, nullptr);
        EXPECT_EQ(readout->text(QAccessible::Name), QString::fromUtf8(name));
        EXPECT_EQ(readout->text(QAccessible::Value), QString::fromUtf8(text));
        EXPECT_TRUE(readout->state().readOnly);
        QAccessibleTextInterface* asText = readout->textInterface();
        ASSERT_NE(asText, nullptr);
        // Counts QString characters, not UTF-8 bytes, as the text interface does.
        EXPECT_EQ(asText->characterCount(), QString::fromUtf8(text).size());
        EXPECT_EQ(asText->text(0, asText->characterCount()), QString::fromUtf8(text));
        // The end offset lies far past the text: "2,5" must give ",5", and the single character
        // "0" must give an empty string.
        EXPECT_EQ(asText->text(1, 1000), QString::fromUtf8(text).mid(1)) << "clipped to the text";
        EXPECT_EQ(asText->selectionCount(), 0);
    };
    // No event loop has run since Start, so the timer cannot have fired yet and both readouts
    // still show "0".
    for (const auto& r : readouts) {
        expectShows(r.object, r.name, r.atStart);
    }
    form_->RadioButton2Click(nullptr);
    form_->ui().SpinEdit2->setValue(10);
    // Calls the tick directly instead of waiting for the timer, so the readouts are computed from
    // the settings just made.
    form_->Timer1Timer();
    for (const auto& r : readouts) {
        expectShows(r.object, r.name, r.afterTick);
    }
}

TEST_F(Accessibility, TheButtonsOfTheChosenSignalDeviceAndRunningNoiseAreChecked) {
    const char* const buttons[] = {"Image10", "Image11", "Image12", "Image2", "Image3", "Image4",
                                   "Image5",  "Image6",  "Image8",  "Image7", "Image9"};
    // Collects names in the order of the buttons array, so the expected lists must keep that
    // order, with Image7 after Image8. It also checks on each call that every button is checkable,
    // whether checked or not.
    auto checkedOnes = [&] {
        std::vector<std::string> checked;
        for (const char* b : buttons) {
            EXPECT_TRUE(Interface(b)->state().checkable) << b;
            if (Checked(b)) {
                checked.emplace_back(b);
            }
        }
        return checked;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(checkedOnes(), (Names{"Image10", "Image7"})) << "the two buttons lit at start";

    // Choosing a signal and a device are independent: Image11 replaces Image10, and Image3
    // replaces Image7.
    form_->RadioButton7Click(nullptr);
    form_->RadioButton2Click(nullptr);
    EXPECT_EQ(checkedOnes(), (Names{"Image11", "Image3"}));

    // The compander has two buttons, Image6 and Image8, and they are checked together. The noise
    // is switched on while the compander is chosen, because its button does nothing under the peak
    // clipper.
    form_->RadioButton5Click(nullptr);
    form_->CheckBox2Click(nullptr);
    EXPECT_EQ(checkedOnes(), (Names{"Image11", "Image6", "Image8", "Image9"}));

    // The noise generator keeps running behind another device: its button stays checked,
    // though it shows grey.
    form_->RadioButton4Click(nullptr);
    EXPECT_EQ(checkedOnes(), (Names{"Image11", "Image5", "Image9"}));

    // The diagram and the oscilloscope screen are pictures as well but not buttons, so they must
    // not claim a checked state.
    EXPECT_FALSE(Interface("Image1")->state().checkable);
    EXPECT_FALSE(Interface("OscImage")->state().checkable);
}

}  // namespace
}  // namespace vetrel::panel::testing
