// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "reference/metodichka.h"
#include "tests/reference/window_flags.h"

using vetrel::reference::ExpectOnlyACloseBox;
using vetrel::reference::TForm2;

namespace {

// Drives one TForm2 window and the memo inside it, first comparing the stored text with fixed
// tables and then checking how the window behaves. The text tests read the document without
// showing the form, while most window tests start with ShowAndActivate, change the window and wait
// for the window system before measuring. The tables and StoredLines share one numbering from 1,
// so a line added to the text shifts every later entry. The fixture gives each test its own form,
// so no position, size or caret is carried over.
const QString kIndent(8, QLatin1Char(' '));

// Finds the memo by class and object name, so both must stay as they are in the form. A failed
// lookup is recorded here and gives null.
QPlainTextEdit* MemoOf(TForm2& form) {
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    EXPECT_NE(memo, nullptr);
    return memo;
}

// The memo's stored lines, numbered from 1 (index 0 unused).
std::vector<QString> StoredLines(TForm2& form) {
    // The empty first element makes lines[n] the line numbered n, so 46 stored lines give a vector
    // of 47.
    std::vector<QString> lines{QString()};
    const QTextDocument* doc = MemoOf(form)->document();
    // A block is a stored line and not a wrapped row, so the result does not depend on the
    // window's width.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        lines.push_back(b.text());
    }
    return lines;
}

// A paragraph's stored lines, first..last inclusive, and what it must say.
struct Paragraph {
    // Serves only to identify the paragraph in failure messages.
    const char* name;
    int first;
    int last;
    const char* opening;  // what follows the indentation of its first line
    // Phrases looked for in the joined paragraph in any order, so one may run across the end of a
    // stored line.
    std::vector<const char*> required;
};

const std::vector<Paragraph> kParagraphs = {
    {"aim", 3, 3, "", {"принцип", "автоматических регуляторов уровня"}},
    {"item 2.1",
     8,
     10,
     "2.1. ",
     {"амплитудные характеристики", "ограничителя уровня", "пикосрезателя",
      "сжимателя (компрессора)", "расширителя (экспандера)", "параметры регулирования"}},
    {"item 2.2",
     11,
     13,
     "2.2. ",
     {"переходные процессы", "ограничител", "пикосрезател", "(динамические)", "время срабатывания",
      "время восстановления"}},
    {"item 2.3",
     14,
     16,
     "2.3. ",
     {"выигрыш", "сигнал/шум", "компандерной системы", "без компандирования"}},
    {"item 3.1",
     23,
     27,
     "",
     {"амплитудную характеристику", "ограничителя максимальных уровней", "ГЗЧ", "8000 Гц",
      "от -20 до +20 дБ", "логарифмическом масштабе", "Uвых.ном., d и D."}},
    {"item 3.2",
     29,
     34,
     "",
     {"8000 Гц", "0 дБ", "сжимателя", "от 0 дБ до -40 дБ", "расширителя", "от 0 дБ до -20 дБ",
      " dc ", " dp", "коэффициенты сжатия и расширения"}},
    {"item 3.3",
     36,
     39,
     "",
     {"одиночный радиоимпульс", "частоту его заполнения", "длительность", "осциллограммы",
      "инерционного ограничителя", "пикосрезателя", "время срабатывания"}},
    {"item 3.4",
     41,
     45,
     "",
     {"ГЗЧ", "напряжения шумов", "включенной", "выключенной", "компандерной системе",
      "генераторе шума", "полезного сигнала", "сигнал/шум", "выигрыш"}},
};

// Headings and item titles, each a line of its own after the indentation.
const std::vector<std::pair<int, QString>> kHeadings = {
    {1, QStringLiteral("1. ЦЕЛЬ РАБОТЫ")},
    {6, QStringLiteral("2. ЗАДАНИЕ К РАБОТЕ")},
    {20, QStringLiteral("3. ПОРЯДОК ВЫПОЛНЕНИЯ РАБОТЫ")},
    {22, QStringLiteral("3.1. Исследование работы ограничителя уровня")},
    {28, QStringLiteral("3.2. Исследование работы сжимателя, расширителя и компандера")},
    {35, QStringLiteral("3.3. Определение временных параметров ограничителя максимальных уровней")},
    {40, QStringLiteral("3.4. Определение выигрыша при использовании компандерной системы")},
};

const std::set<int> kEmptyLines = {2, 4, 5, 7, 17, 18, 19, 21, 46};

// A paragraph as the student reads it: its stored lines run on (each continued line keeps its
// trailing blank).
QString ParagraphText(const std::vector<QString>& lines, const Paragraph& p) {
    // No separator is added, because the trailing blank of a continued line already parts the
    // words.
    QString text;
    for (int n = p.first; n <= p.last; ++n) {
        text += lines[n];
    }
    return text;
}

// GoogleTest builds a new fixture object for each test, so every test begins with a newly
// constructed, hidden form.
class InstructionsWindow : public ::testing::Test {
protected:
    void TearDown() override { form.hide(); }

    // Shows the window and waits until the window system has made it the active one.
    void ShowAndActivate() {
        form.Show();
        // A failed ASSERT returns from this helper only; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // The frame the window system reports: 0 without a window manager, a few pixels otherwise.
    QMargins Frame() const {
        // frameGeometry() includes the frame and geometry() does not. QRect's right() and bottom()
        // lie one pixel inside the true edge, but this cancels out when two of them are
        // subtracted.
        const QRect outer = form.frameGeometry();
        const QRect client = form.geometry();
        return QMargins(client.left() - outer.left(), client.top() - outer.top(),
                        outer.right() - client.right(), outer.bottom() - client.bottom());
    }

    TForm2 form;
};

TEST_F(InstructionsWindow, StoredTextHasTheLinesOfTheLayout) {
    const std::vector<QString> lines = StoredLines(form);
    // Fatal, because the checks below index up to lines[46].
    ASSERT_EQ(lines.size(), 47u) << "46 stored lines";

    for (int n = 1; n <= 46; ++n) {
        // The limit counts the indentation and the trailing blank too.
        EXPECT_LE(lines[n].size(), 83) << "line " << n;
        // Comparing two truth values checks both directions: a listed line must be empty and an
        // unlisted one must not.
        EXPECT_EQ(lines[n].isEmpty(), kEmptyLines.count(n) == 1) << "line " << n;
        EXPECT_FALSE(lines[n].contains(QLatin1Char('\t'))) << "line " << n;
    }
    for (const auto& [n, heading] : kHeadings) {
        // The whole line is compared, so a ninth leading blank or a trailing one fails.
        EXPECT_EQ(lines[n], kIndent + heading) << "line " << n;
    }
    for (const Paragraph& p : kParagraphs) {
        SCOPED_TRACE(p.name);
        const QString& first = lines[p.first];
        EXPECT_TRUE(first.startsWith(kIndent + QString::fromUtf8(p.opening)))
            << first.toStdString();
        // startsWith proves at least eight blanks; the character at index 8 proves there are no
        // more.
        EXPECT_NE(first.at(kIndent.size()), QLatin1Char(' ')) << "exactly eight blanks";
        if (std::string(p.opening).empty()) {
            // Section 3's paragraphs follow their titles; their text opens with a word, not a
            // number.
            EXPECT_TRUE(first.at(kIndent.size()).isLetter());
        }
        for (int n = p.first; n <= p.last; ++n) {
            const QString& line = lines[n];
            if (n > p.first) {
                EXPECT_NE(line.at(0), QLatin1Char(' ')) << "continuation line " << n;
            }
            // Inside a paragraph a line ends in exactly one blank, which ParagraphText relies on;
            // the last line ends in a full stop with nothing after it.
            if (n < p.last) {
                EXPECT_TRUE(line.endsWith(QLatin1Char(' ')) && !line.endsWith(QStringLiteral("  ")))
                    << "continued line " << n << " keeps one trailing blank";
            } else {
                EXPECT_FALSE(line.endsWith(QLatin1Char(' '))) << "last line " << n;
                EXPECT_TRUE(line.endsWith(QLatin1Char('.'))) << "last line " << n;
            }
            // Trimmed first, since the eight blanks of indentation would themselves count as a
            // double blank.
            EXPECT_FALSE(line.trimmed().contains(QStringLiteral("  "))) << "line " << n;
        }
    }
    // The table only requires this phrase somewhere in item 3.1; here it must close the paragraph.
    EXPECT_TRUE(lines[27].endsWith(QStringLiteral("Uвых.ном., d и D.")));
}

TEST_F(InstructionsWindow, ParagraphsSayWhatTheExerciseNeeds) {
    const std::vector<QString> lines = StoredLines(form);
    ASSERT_EQ(lines.size(), 47u);
    for (const Paragraph& p : kParagraphs) {
        const QString text = ParagraphText(lines, p);
        for (const char* required : p.required) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(required)))
                << p.name << " lacks \"" << required << "\": " << text.toStdString();
        }
    }
}

TEST_F(InstructionsWindow, LatinLettersOnlyInTheSymbolsOfQuantities) {
    // A Latin "c", "o" or "p" typed for its Cyrillic twin would look right and read wrong.
    const QString text = MemoOf(form)->toPlainText();
    // Matches the longest runs, so "dc" is one entry, while a stray Latin "c" within a Cyrillic
    // word becomes a run of its own and fails the comparison.
    const QRegularExpression latinRun(QStringLiteral("[A-Za-z]+"));
    std::set<QString> runs;
    for (const auto& match : latinRun.globalMatch(text)) {
        runs.insert(match.captured());
    }
    const std::set<QString> symbols = {"U", "d", "D", "dc", "dp"};
    // Set equality also fails when one of the expected symbols has disappeared from the text.
    EXPECT_EQ(runs, symbols);
}

TEST_F(InstructionsWindow, WindowAndMemoAreSetUpAsLaidOut) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Методические указания"));
    EXPECT_FALSE(form.isVisible()) << "created hidden";

    ExpectOnlyACloseBox(form, Qt::Tool);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowTitleHint));
    EXPECT_EQ(form.minimumSize(), QSize(0, 0)) << "no minimum size";
    // Only the height is unlimited; the limit on the width is tested in OuterWidthIsAtMost550.
    EXPECT_EQ(form.maximumHeight(), QWIDGETSIZE_MAX) << "no height limit";

    EXPECT_EQ(form.size(), QSize(536, 393));
    QPlainTextEdit* memo = MemoOf(form);
    // The memo starts 2 pixels down and is 2 pixels wider than the client area: 536 + 2 = 538 and
    // 393 - 2 = 391.
    EXPECT_EQ(memo->geometry(), QRect(0, 2, 538, 391));
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->textInteractionFlags(),
              Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    const QFontInfo font(memo->font());
    // Both sides are resolved through QFontInfo, so the test also holds where Arial is replaced by
    // a substitute.
    EXPECT_EQ(font.family(), QFontInfo(QFont(QStringLiteral("Arial"))).family());
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_FALSE(font.bold());
    EXPECT_FALSE(font.italic());
}

TEST_F(InstructionsWindow, FirstShowIsAtTheDesignedPlaceWithTheMemoFocused) {
    ShowAndActivate();
    // The designed outer rectangle; the client area is what the frame leaves of it.
    EXPECT_EQ(form.frameGeometry(), QRect(192, 117, 544, 421));
    // Without a frame the client area is the full 544 x 421. A frame taking 8 pixels across and 28
    // down would leave 536 x 393.
    EXPECT_EQ(form.size(), QSize(544, 421).shrunkBy(Frame()));
    EXPECT_EQ(QApplication::focusWidget(), MemoOf(form)) << "the only control takes the focus";
}

TEST_F(InstructionsWindow, MemoKeepsItsDistancesToTheEdgesOnResize) {
    ShowAndActivate();
    // The sizes both grow and shrink in each direction. For 400 x 300 the memo must be 402 x 298,
    // at an unchanged corner.
    const QSize sizes[] = {{400, 300}, {536, 393}, {250, 700}, {120, 60}};
    for (const QSize& size : sizes) {
        form.resize(size);
        // A resize may take effect only after events are processed, so the geometry is read once
        // the new size has arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.size() == size; }));
        EXPECT_EQ(MemoOf(form)->geometry(), QRect(0, 2, size.width() + 2, size.height() - 2))
            << size.width() << " x " << size.height();
    }
}

TEST_F(InstructionsWindow, OuterWidthIsAtMost550) {
    ShowAndActivate();
    form.resize(1000, 500);
    // Waits for the height, because the capped width never reaches the requested 1000.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.height() == 500; }));
    EXPECT_EQ(form.frameGeometry().width(), 550);
    EXPECT_EQ(MemoOf(form)->width(), form.width() + 2);
    form.resize(300, 500);
    // Shows that 550 is an upper limit and not a fixed width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.width() == 300; }));
}

TEST_F(InstructionsWindow, NarrowWindowWrapsLongLinesWithoutHorizontalScrolling) {
    ShowAndActivate();
    form.resize(260, 393);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.width() == 260; }));
    QPlainTextEdit* memo = MemoOf(form);
    int visualLines = 0;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
        // A block without laid-out lines still counts as one, so the sum is at least 46 and a
        // larger one means that some line has wrapped.
        visualLines += std::max(1, b.layout()->lineCount());
    }
    EXPECT_GT(visualLines, 46);
    EXPECT_FALSE(memo->horizontalScrollBar()->isVisible());
}

TEST_F(InstructionsWindow, ShowTwiceRaisesTheSameWindow) {
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("main window stand-in"));
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    // Counts every visible top-level widget, the main window included, so only the change between
    // two counts matters.
    const auto visibleWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            n += w->isVisible() ? 1 : 0;
        }
        return n;
    };
    ShowAndActivate();
    const int afterFirst = visibleWindows();
    // Takes the activation away from the form; otherwise the wait after the second Show would
    // succeed without Show doing anything.
    mainWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));

    form.Show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form)) << "a second Show activates the open window";
    EXPECT_EQ(visibleWindows(), afterFirst) << "no second instructions window";
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(192, 117));
}

TEST_F(InstructionsWindow, ShowBringsBackAMinimisedWindowActive) {
    ShowAndActivate();
    form.showMinimized();
    // The second Show must start from a window that is really minimised.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isMinimized(); }));
    ShowAndActivate();
    EXPECT_FALSE(form.isMinimized());
    EXPECT_EQ(form.frameGeometry(), QRect(192, 117, 544, 421)) << "as it was";
}

TEST_F(InstructionsWindow, ClosingHidesAndShowKeepsPlaceSizeScrollAndCaret) {
    ShowAndActivate();
    form.move(300, 200);
    form.resize(420, 330);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.size() == QSize(420, 330); }));
    // move() places the outer corner of the frame, so the position is compared through
    // frameGeometry().
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form.frameGeometry().topLeft() == QPoint(300, 200); }));
    QPlainTextEdit* memo = MemoOf(form);
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(700);
    memo->setTextCursor(cursor);
    // Set after the caret, since setTextCursor may scroll to make the caret visible. The value is
    // read back because the scroll bar limits it to its range.
    memo->verticalScrollBar()->setValue(12);
    const int scroll = memo->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);

    // QPointer becomes null when its object is destroyed, so this proves that the memo pointer may
    // still be used after closing.
    const QPointer<QPlainTextEdit> alive(memo);
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    ASSERT_FALSE(alive.isNull()) << "closing destroys nothing";

    ShowAndActivate();
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(300, 200));
    EXPECT_EQ(form.size(), QSize(420, 330));
    EXPECT_EQ(memo->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(memo->textCursor().position(), 700);
}

TEST_F(InstructionsWindow, TypingChangesNothingAndTheKeyboardScrolls) {
    ShowAndActivate();
    QPlainTextEdit* memo = MemoOf(form);
    const QString before = memo->toPlainText();
    QTest::keyClicks(memo, QStringLiteral("xyz 1"));
    // The Cyrillic letter travels as the event's text with an unknown key code, beside the Latin
    // characters sent by keyClicks.
    QTest::sendKeyEvent(QTest::Press, memo, Qt::Key_unknown, QStringLiteral("ж"), Qt::NoModifier);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), before);

    // Moves to the top first, so that any scrolling seen afterwards comes from the Page Down keys.
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(memo->verticalScrollBar()->value(), 0);
    QTest::keyClick(memo, Qt::Key_PageDown);
    QTest::keyClick(memo, Qt::Key_PageDown);
    EXPECT_GT(memo->verticalScrollBar()->value(), 0);
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
    EXPECT_TRUE(memo->textCursor().atEnd()) << "the caret moves with the keys";
}

TEST_F(InstructionsWindow, ClosingTheMainWindowEndsTheProgramWhileThisIsOpen) {
    QWidget mainWindow;
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    ShowAndActivate();

    // If the instructions window kept the program alive, only the watchdog would end the loop.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    // Ten seconds bound the wait; the exit code 1 then tells a timeout from a normal end, which
    // gives 0.
    watchdog.start(10000);
    // The zero timer fires only once exec() runs its loop, so the close and the quit it causes
    // happen inside that loop.
    QTimer::singleShot(0, &mainWindow, &QWidget::close);
    // The setting belongs to the whole application, so it is saved here and restored for the tests
    // that follow.
    const bool quitOnLast = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(true);
    const int rc = QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(quitOnLast);
    EXPECT_EQ(rc, 0) << "the program did not end with its main window";
}

}  // namespace
