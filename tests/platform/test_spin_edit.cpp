// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/spin_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <string>

#include "tests/support/qt_printers.h"
#include "tests/support/table_rows.h"

namespace vetrel::platform {
namespace {

using vetrel::testing::PrintTo;

// The three spin edits of the main window, as its layout sets them up.
enum class Layout { Frequency, Level, Threshold };

// Applies one row of kSetups to a spin edit. The range goes in before the value, so that 8000, for
// instance, is set against 20 to 20000 and not against whatever limits the control had before.
void LayOut(TSpinEdit& spin, Layout layout) {
    struct Setup {
        int minValue;
        int maxValue;
        int value;
        int increment;
        int maxLength;
        bool editorEnabled;
    };
    // Indexed by Layout.
    static constexpr Setup kSetups[] = {
        {20, 20000, 8000, 10, 6, true},  // Frequency, Hz
        {-99, 40, 0, 1, 3, true},        // Level, dB
        {-40, 40, 0, 1, 3, false},       // Threshold, dB
    };
    // The enumerator's number is the row index: Threshold is 2 and picks the third row. A new
    // Layout therefore needs its row at the same position in the table.
    const Setup& setup = kSetups[static_cast<int>(layout)];
    spin.setMinValue(setup.minValue);
    spin.setMaxValue(setup.maxValue);
    spin.setValue(setup.value);
    spin.setIncrement(setup.increment);
    spin.setMaxLength(setup.maxLength);
    spin.setEditorEnabled(setup.editorEnabled);
    spin.setCtl3D(false);
}

// Asks the style where it puts one arrow button, in the spin edit's own coordinates. The option is
// filled in by hand with the control's frame and button symbols, since the style derives the
// rectangle from them; other values here would send the clicks beside the arrows.
QRect ArrowRect(const TSpinEdit& spin, QStyle::SubControl button) {
    QStyleOptionSpinBox option;
    option.initFrom(&spin);
    option.frame = spin.hasFrame();
    option.buttonSymbols = spin.buttonSymbols();
    option.subControls = QStyle::SC_All;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    return spin.style()->subControlRect(QStyle::CC_SpinBox, &option, button, &spin);
}

// A window with a control before and after the spin edit, in this tab order.
class SpinEditTest : public ::testing::Test {
protected:
    // The three controls are children of `window`, which deletes them, so the raw pointers are
    // valid as long as the fixture is. Their order of creation is what gives the tab order.
    void SetUp() override {
        // A default-constructed QLocale is the current default locale. It is kept because the
        // typing tests replace that default for the whole process, and TearDown puts it back.
        savedLocale_ = QLocale();
        // Beeps are counted instead of sounded. The function captures the fixture, so it must be
        // taken out again before the fixture is destroyed.
        SetBeeper([this] { ++beeps; });
        window.resize(300, 60);
        before = new QLineEdit(&window);
        before->setGeometry(0, 0, 50, 20);
        spin = new TSpinEdit(&window);
        spin->setGeometry(60, 0, 57, 23);
        after = new QLineEdit(&window);
        after->setGeometry(130, 0, 50, 20);
    }
    void TearDown() override {
        // Drops the function that captured this fixture; a beep in a later test would otherwise
        // count into a destroyed object.
        SetBeeper({});
        QLocale::setDefault(savedLocale_);
    }

    // Shows the window and focuses the spin edit. A failing ASSERT returns from this helper only,
    // so the calling test goes on with the failure recorded.
    void ShowAndFocus() {
        window.show();
        window.activateWindow();
        // A widget has the focus only while its window is active, so the activation has to be
        // waited for before setFocus() can be checked.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        spin->setFocus();
        ASSERT_TRUE(spin->hasFocus());
    }
    void Type(const QString& keys) { QTest::keyClicks(spin, keys); }
    // Lays the spin edit out as `layout`, shows the window and gives the spin edit the focus.
    void FocusLaidOut(Layout layout) {
        LayOut(*spin, layout);
        ShowAndFocus();
    }
    // Lays the spin edit out as `layout`, empties it, focuses it and types `keys` into it.
    void TypeIntoEmpty(Layout layout, const QString& keys) {
        LayOut(*spin, layout);
        // The laid-out value would take up part of the maximum length: beside the "0" of Level
        // only two more characters would fit. Emptying the text first lets the typed keys alone
        // decide what is tested.
        spin->setText(QString());
        ShowAndFocus();
        Type(keys);
    }
    void Click(QStyle::SubControl button) {
        QTest::mouseClick(spin, Qt::LeftButton, {}, ArrowRect(*spin, button).center());
    }

    QWidget window;
    QLineEdit* before = nullptr;
    TSpinEdit* spin = nullptr;
    QLineEdit* after = nullptr;
    int beeps = 0;

private:
    QLocale savedLocale_;
};

// --- The value of the text -------------------------------------------------------------------

struct ValueCase {
    const char* name;
    const char* text;
    int value;
};

// Rows expecting -99 are texts that are no integer in int's range: value() then gives the minimum
// of the Level layout. A number outside the limits comes back as written, 100 and -500 for
// example. INT_MAX and INT_MIN are still read, one step beyond either is not; blanks may lead but
// not trail.
const ValueCase kValues[] = {
    {"Zero", "0", 0},
    {"InRange", "40", 40},
    {"PlusSign", "+5", 5},
    {"LeadingBlanksAndMinus", "  -3", -3},
    {"LeadingZeros", "007", 7},
    {"BeyondRangeUnclamped", "100", 100},
    {"FarBelowRangeUnclamped", "-500", -500},
    {"Largest", "2147483647", INT_MAX},
    {"Smallest", "-2147483648", INT_MIN},
    {"Empty", "", -99},
    {"LoneMinus", "-", -99},
    {"LonePlus", "+", -99},
    {"DoubleSign", "--1", -99},
    {"TrailingSeparator", "1.", -99},
    {"DecimalComma", "1,5", -99},
    {"DecimalSeparatorAlone", ",", -99},
    {"TrailingBlank", "5 ", -99},
    {"BlankAfterSign", "- 5", -99},
    {"SignInside", "1-2", -99},
    {"Letters", "12a", -99},
    {"Hexadecimal", "$1F", -99},
    {"Overflow", "2147483648", -99},
    {"Underflow", "-2147483649", -99},
    {"OnlyBlanks", "   ", -99},
};

class SpinEditValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SpinEditValue, IsTheTextsIntegerOrTheMinimum) {
    TSpinEdit spin;
    // Level has the minimum -99, which no text in the table spells, so a result of -99 can only be
    // the fallback.
    LayOut(spin, Layout::Level);
    spin.setMaxLength(0);  // no limit, so every text fits
    spin.setText(QString::fromUtf8(GetParam().text));
    // Had the control cut or altered the text, the check of value() below would be about another
    // text than the row's.
    ASSERT_EQ(spin.text(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(spin.value(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, SpinEditValue, ::testing::ValuesIn(kValues),
                         vetrel::testing::RowName());

// --- Typing ----------------------------------------------------------------------------------

struct TypingCase {
    const char* name;
    QLocale::Language language;
    const char* keys;
    const char* text;
    int beeps;
};

// Each refused key beeps once and leaves no character. In "a1 b2*" the a, the blank, the b and the
// star are refused, giving "12" and four beeps. Signs are accepted anywhere while typing, so
// "+-12" stands although it is no number.
const TypingCase kTyping[] = {
    {"DigitsAndSigns", QLocale::Russian, "+-12", "+-12", 0},
    {"CommaUnderRussian", QLocale::Russian, "1,5", "1,5", 0},
    {"PointRefusedUnderRussian", QLocale::Russian, "1.5", "15", 1},
    {"PointUnderEnglish", QLocale::English, "1.5", "1.5", 0},
    {"CommaRefusedUnderEnglish", QLocale::English, "1,5", "15", 1},
    {"LettersAndBlanksRefused", QLocale::English, "a1 b2*", "12", 4},
};

class SpinEditTyping : public SpinEditTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(SpinEditTyping, AcceptsDigitsSignsAndTheSeparatorOnly) {
    // SetUp has already built the spin edit by now, so the accepted separator must follow the
    // default locale in force while typing and not one remembered from construction.
    QLocale::setDefault(QLocale(GetParam().language));
    // Frequency takes six characters, as many as the longest row has keys, so a missing character
    // is due to a refusal and not to the length limit.
    TypeIntoEmpty(Layout::Frequency, QString::fromUtf8(GetParam().keys));
    EXPECT_EQ(spin->text(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(beeps, GetParam().beeps);
}

INSTANTIATE_TEST_SUITE_P(Keys, SpinEditTyping, ::testing::ValuesIn(kTyping),
                         vetrel::testing::RowName());

TEST_F(SpinEditTest, TypingIsNotClampedAndStopsAtTheMaximumLength) {
    // Level allows three characters, so the last 0 finds no room. The remaining 100 is above the
    // maximum of 40 and still stands, because the control keeps the focus.
    TypeIntoEmpty(Layout::Level, QStringLiteral("1000"));
    EXPECT_EQ(spin->text(), QStringLiteral("100"));
    EXPECT_EQ(spin->value(), 100);
}

TEST_F(SpinEditTest, EnterIsRefusedWithABeepAndClampsNothing) {
    TypeIntoEmpty(Layout::Level, QStringLiteral("100"));
    // Created after the typing, whose own signals would otherwise be counted; what is left to
    // count is what Enter does.
    QSignalSpy changes(spin, &TSpinEdit::changed);
    QTest::keyClick(spin, Qt::Key_Return);
    QTest::keyClick(spin, Qt::Key_Enter);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(spin->text(), QStringLiteral("100"));
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(SpinEditTest, PastingMustBeOfAcceptedCharacters) {
    FocusLaidOut(Layout::Level);
    QGuiApplication::clipboard()->setText(QStringLiteral("-7"));
    // Selecting everything makes the paste replace the old text instead of being inserted into it.
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(spin->text(), QStringLiteral("-7"));

    // The paste is refused as a whole: "x1" is not reduced to its acceptable "1", and the selected
    // "-7" is not deleted either.
    QGuiApplication::clipboard()->setText(QStringLiteral("x1"));
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(spin->text(), QStringLiteral("-7"));
}

// --- Focus leaving ---------------------------------------------------------------------------

struct FocusCase {
    const char* name;
    Layout layout;
    const char* typed;
    const char* after;
};

// Clamping rewrites the text only for a number outside the limits. At Frequency "5" becomes "20"
// and "999999" becomes "20000"; at Level "+5" is in range and keeps its sign. A lone "-" and an
// empty text are no numbers and stay, although value() reads them as the minimum.
const FocusCase kFocus[] = {
    {"AboveMaximum", Layout::Level, "100", "40"},
    {"BelowMinimum", Layout::Frequency, "5", "20"},
    {"FarAboveMaximum", Layout::Frequency, "999999", "20000"},
    {"NegativeBelowMinimum", Layout::Frequency, "-5", "20"},
    {"InRangeKeepsItsSpelling", Layout::Level, "+5", "+5"},
    {"NoNumberStays", Layout::Level, "-", "-"},
    {"EmptyStays", Layout::Level, "", ""},
};

class SpinEditFocus : public SpinEditTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(SpinEditFocus, LeavingClampsANumberToTheNearestLimit) {
    TypeIntoEmpty(GetParam().layout, QString::fromUtf8(GetParam().typed));
    // The number must still be unclamped here; otherwise the clamping could not be credited to the
    // focus leaving.
    ASSERT_EQ(spin->text(), QString::fromUtf8(GetParam().typed));
    QTest::keyClick(spin, Qt::Key_Tab);
    ASSERT_TRUE(after->hasFocus());
    EXPECT_EQ(spin->text(), QString::fromUtf8(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Texts, SpinEditFocus, ::testing::ValuesIn(kFocus),
                         vetrel::testing::RowName());

TEST_F(SpinEditTest, LeavingTheWindowIsNoFocusChange) {
    TypeIntoEmpty(Layout::Level, QStringLiteral("100"));

    // Activating another top-level window also takes the keyboard from the spin edit, but its own
    // window still remembers it as the focus widget. That must not count as leaving the control.
    QWidget other;
    other.resize(50, 50);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(spin->text(), QStringLiteral("100"));

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(spin->hasFocus());
    // Now the focus moves within the window, which does count, and 100 becomes the maximum of 40.
    after->setFocus();
    EXPECT_EQ(spin->text(), QStringLiteral("40"));
}

TEST_F(SpinEditTest, TheKeyboardOnTheMenuBarIsNoFocusChangeUntilItGoesOnToAnotherControl) {
    auto* bar = new QMenuBar(&window);
    bar->addAction(QStringLiteral("One"));
    bar->addAction(QStringLiteral("Two"));
    // The window has no layout, so the bar is placed by hand below the three controls, where it
    // covers none of them.
    bar->setGeometry(0, 30, 300, 20);
    TypeIntoEmpty(Layout::Level, QStringLiteral("100"));

    // A lone Alt highlights the menu bar, Escape gives the keyboard back: the typed number
    // stands. F10 changes nothing either.
    QTest::keyClick(spin, Qt::Key_Alt);
    // Without this check the unchanged text would prove nothing, since the keyboard might not have
    // left the spin edit at all.
    ASSERT_EQ(QApplication::focusWidget(), bar);
    EXPECT_EQ(spin->text(), QStringLiteral("100"));
    QTest::keyClick(bar, Qt::Key_Escape);
    ASSERT_TRUE(spin->hasFocus());
    EXPECT_EQ(spin->text(), QStringLiteral("100"));
    QTest::keyClick(spin, Qt::Key_F10);
    EXPECT_EQ(spin->text(), QStringLiteral("100"));

    // Alt, then a click on another control: the focus has passed on, so the number is clamped.
    QTest::keyClick(spin, Qt::Key_Alt);
    // The bar holds the focus at this point, so the click moves it from the bar to `after` and the
    // spin edit itself gets no further focus-out event. The clamping has to come about all the
    // same.
    ASSERT_EQ(QApplication::focusWidget(), bar);
    QTest::mouseClick(after, Qt::LeftButton);
    ASSERT_TRUE(after->hasFocus());
    EXPECT_EQ(spin->text(), QStringLiteral("40"));

    // Back in the control, a typed number is still clamped by a plain focus change.
    spin->setFocus();
    // The \b characters are sent as Backspace and remove the "40" left by the clamping, so that
    // 500 fits into the three characters of Level.
    Type(QStringLiteral("\b\b500"));
    QTest::keyClick(spin, Qt::Key_Tab);
    EXPECT_EQ(spin->text(), QStringLiteral("40"));
}

// --- Arrows ----------------------------------------------------------------------------------

struct StepCase {
    const char* name;
    Layout layout;
    const char* from;
    bool up;
    const char* to;
};

// A step adds or subtracts the increment and then clamps the sum. So 19995 + 10 = 20005 gives
// 20000, 100 - 1 = 99 gives 40, and 5 + 10 = 15 gives 20. An empty text counts as the minimum, so
// up leads from -99 to -98. The result is written plainly: "+5" becomes "6".
const StepCase kSteps[] = {
    {"UpFromZero", Layout::Level, "0", true, "1"},
    {"DownFromZero", Layout::Level, "0", false, "-1"},
    {"UpByIncrement", Layout::Frequency, "8000", true, "8010"},
    {"DownByIncrement", Layout::Frequency, "8000", false, "7990"},
    {"UpClampsAtMaximum", Layout::Frequency, "19995", true, "20000"},
    {"UpAtMaximumStays", Layout::Level, "40", true, "40"},
    {"DownAtMinimumStays", Layout::Level, "-99", false, "-99"},
    {"DownFromAboveRangeLandsOnMaximum", Layout::Level, "100", false, "40"},
    {"UpFromAboveRangeLandsOnMaximum", Layout::Level, "100", true, "40"},
    {"UpFromBelowRangeLandsOnMinimum", Layout::Frequency, "5", true, "20"},
    {"UpFromNoNumberStepsFromMinimum", Layout::Level, "", true, "-98"},
    {"UpFromSignedText", Layout::Level, "+5", true, "6"},
    {"EditorOffUp", Layout::Threshold, "0", true, "1"},
    {"EditorOffDownAtMinimumStays", Layout::Threshold, "-40", false, "-40"},
};

class SpinEditSteps : public SpinEditTest, public ::testing::WithParamInterface<StepCase> {
protected:
    void Prepare() {
        FocusLaidOut(GetParam().layout);
        // Set after the layout, whose setValue() would overwrite it, and as text, so that a start
        // outside the range such as "100" is possible.
        spin->setText(QString::fromUtf8(GetParam().from));
    }
};

// The buttons and the arrow keys run through the same rows, so both ways of stepping have to give
// the same results.
TEST_P(SpinEditSteps, ArrowButtons) {
    Prepare();
    Click(GetParam().up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown);
    EXPECT_EQ(spin->text(), QString::fromUtf8(GetParam().to));
}

TEST_P(SpinEditSteps, ArrowKeys) {
    Prepare();
    QTest::keyClick(spin, GetParam().up ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_EQ(spin->text(), QString::fromUtf8(GetParam().to));
}

INSTANTIATE_TEST_SUITE_P(Steps, SpinEditSteps, ::testing::ValuesIn(kSteps),
                         vetrel::testing::RowName());

TEST_F(SpinEditTest, HoldingAnArrowButtonRepeats) {
    FocusLaidOut(Layout::Level);
    const QPoint down = ArrowRect(*spin, QStyle::SC_SpinBoxDown).center();
    QTest::mousePress(spin, Qt::LeftButton, {}, down);
    // The press itself makes the first step, before any repeating starts.
    EXPECT_EQ(spin->value(), -1);
    // Three more steps can come only from the repeat. The comparison is <= because the value may
    // move on between two polls and pass -4 unseen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spin->value() <= -4; }, 10000));
    // The release ends the repeat, which would otherwise go on while the button counts as held.
    QTest::mouseRelease(spin, Qt::LeftButton, {}, down);
}

TEST_F(SpinEditTest, PageKeysAndTheWheelDoNotStep) {
    FocusLaidOut(Layout::Level);
    QTest::keyClick(spin, Qt::Key_PageUp);
    QTest::keyClick(spin, Qt::Key_PageDown);
    const QPointF at(5, 5);
    // An angle delta of 120 is one notch of an ordinary wheel. The event is sent straight to the
    // control, so it arrives wherever the real pointer is.
    QWheelEvent wheel(at, spin->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(spin, &wheel);
    EXPECT_EQ(spin->text(), QStringLiteral("0"));
    EXPECT_EQ(beeps, 0);
}

// --- Change notification ---------------------------------------------------------------------

TEST_F(SpinEditTest, ChangedOnEveryChangeOfTheTextOnly) {
    FocusLaidOut(Layout::Frequency);
    QSignalSpy changes(spin, &TSpinEdit::changed);

    spin->setText(QString());
    EXPECT_EQ(changes.count(), 1);
    // One signal for each character: "1" and then "12" bring the count from 1 to 3.
    Type(QStringLiteral("12"));
    EXPECT_EQ(changes.count(), 3);
    spin->setText(QStringLiteral("12"));  // the same text
    spin->setValue(12);
    EXPECT_EQ(changes.count(), 3);
    Click(QStyle::SC_SpinBoxUp);  // 12 + 10, inside the range
    EXPECT_EQ(spin->text(), QStringLiteral("22"));
    EXPECT_EQ(changes.count(), 4);
    spin->setValue(20000);
    EXPECT_EQ(changes.count(), 5);
    QTest::keyClick(spin, Qt::Key_Up);  // stays at the maximum: no change
    Click(QStyle::SC_SpinBoxUp);
    EXPECT_EQ(changes.count(), 5);
    Click(QStyle::SC_SpinBoxDown);
    EXPECT_EQ(spin->text(), QStringLiteral("19990"));
    EXPECT_EQ(changes.count(), 6);
    // Two signals follow, one for setting 99999 and one for the clamping when Tab takes the focus
    // away, so the count goes from 6 to 8.
    spin->setText(QStringLiteral("99999"));
    QTest::keyClick(spin, Qt::Key_Tab);  // clamped to 20000
    EXPECT_EQ(spin->text(), QStringLiteral("20000"));
    EXPECT_EQ(changes.count(), 8);
}

// --- Editor disabled, control disabled -------------------------------------------------------

TEST_F(SpinEditTest, EditorOffRefusesTypingDeletingPastingAndCutting) {
    FocusLaidOut(Layout::Threshold);
    // The 7 serves two checks: it must not be pasted into the control, and the refused cut must
    // leave it on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("7"));
    QSignalSpy changes(spin, &TSpinEdit::changed);

    Type(QStringLiteral("5-"));
    EXPECT_EQ(beeps, 2);
    QTest::keyClick(spin, Qt::Key_Backspace);
    // Home puts the caret before the "0", so that Delete has a character to act on. It moves the
    // caret without a beep; the two beeps added here belong to Backspace and Delete.
    QTest::keyClick(spin, Qt::Key_Home);
    QTest::keyClick(spin, Qt::Key_Delete);
    EXPECT_EQ(beeps, 4);
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(spin, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(spin, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(spin->text(), QStringLiteral("0"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("7"));
    EXPECT_EQ(changes.count(), 0);

    // Only the editor is off: the arrows still step, and the step is signalled as usual.
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(spin->text(), QStringLiteral("1"));
    EXPECT_EQ(changes.count(), 1);
}

TEST(SpinEdit, EditorOffLooksAsUsual) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    TSpinEdit editable, fixed;
    for (TSpinEdit* s : {&editable, &fixed}) {
        LayOut(*s, Layout::Threshold);
        s->setFont(font);
        s->setGeometry(0, 0, 41, 23);
        s->setValue(-40);
    }
    // The two controls now differ in this one property, so any difference between the images comes
    // from it.
    editable.setEditorEnabled(true);
    const QImage a = editable.grab().toImage();
    const QImage b = fixed.grab().toImage();
    EXPECT_EQ(a, b);
    if (a != b) {
        b.save(QStringLiteral("spin_edit_editor_off_actual.png"));
    }
}

TEST_F(SpinEditTest, DisabledTakesNoInputAndIsSkippedByTab) {
    FocusLaidOut(Layout::Level);
    spin->setEnabled(false);
    // A disabled control cannot keep the focus, so the walk with Tab starts from a known place.
    before->setFocus();
    ASSERT_TRUE(before->hasFocus());
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());

    Type(QStringLiteral("5"));
    QTest::keyClick(spin, Qt::Key_Up);
    Click(QStyle::SC_SpinBoxUp);
    EXPECT_EQ(spin->text(), QStringLiteral("0"));
}

// --- Look and size ---------------------------------------------------------------------------

TEST(SpinEdit, KeepsTheSizeItIsGiven) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    for (bool ctl3D : {false, true}) {
        TSpinEdit spin;
        spin.setFont(font);
        spin.setCtl3D(ctl3D);
        spin.setGeometry(304, 214, 41, 23);
        // The hint is the size the control was given and not one worked out from the font or
        // style. adjustSize() resizes to the hint and so changes nothing.
        EXPECT_EQ(spin.sizeHint(), QSize(41, 23));
        spin.adjustSize();
        EXPECT_EQ(spin.size(), QSize(41, 23));
    }
}

TEST(SpinEdit, FlatFrameIsALineAroundTheControl) {
    TSpinEdit spin;
    LayOut(spin, Layout::Frequency);
    spin.setGeometry(0, 0, 57, 23);
    const QImage image = spin.grab().toImage();
    ASSERT_EQ(image.size(), QSize(57, 23));
    const QRgb line = spin.palette().color(QPalette::WindowText).rgb();
    int wrong = 0;
    for (int x = 0; x < 57; ++x) {
        // Each comparison adds 1 for a pixel of another colour. The corners are visited by both
        // loops and may count twice, which does not matter as the sum must be 0.
        wrong += (image.pixel(x, 0) != line) + (image.pixel(x, 22) != line);
    }
    for (int y = 0; y < 23; ++y) {
        wrong += (image.pixel(0, y) != line) + (image.pixel(56, y) != line);
    }
    EXPECT_EQ(wrong, 0);
    if (wrong != 0) {
        image.save(QStringLiteral("spin_edit_flat_actual.png"));
    }
    // The text lies inside the line, the arrows at the right.
    const QLineEdit* editor = spin.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The control's 57 by 23 pixels less the one-pixel line on each side.
    EXPECT_TRUE(QRect(1, 1, 55, 21).contains(editor->geometry()));
    // QRect::right() is the last column inside the rectangle, so a greater left edge means that
    // the arrows and the editor share no column.
    EXPECT_GT(ArrowRect(spin, QStyle::SC_SpinBoxUp).left(), editor->geometry().right());
}

}  // namespace
}  // namespace vetrel::platform
