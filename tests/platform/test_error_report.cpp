// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/error_report.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "platform/errors.h"
#include "tests/support/qt_printers.h"
#include "tests/support/table_rows.h"

namespace vetrel::platform {
namespace {

using vetrel::testing::PrintTo;

struct TitleCase {
    const char* name;
    const char* path;
    const char* title;
};

const TitleCase kTitles[] = {
    {"BareName", "vetrel", "vetrel"},
    {"WithDirectory", "/usr/bin/vetrel", "vetrel"},
    {"CutAtFirstPoint", "my.prog", "my"},
    {"UpperCaseWithExtension", "VETREL.EXE", "Vetrel"},
    {"MixedCase", "./build/vETreL", "vetrel"},
    {"CapitalKept", "/opt/Vetrel", "Vetrel"},
    {"PointInDirectoryIgnored", "/opt/v1.2/vetrel.tar.gz", "vetrel"},
    {"NonLetters", "lab-2_Bench", "lab-2_bench"},
    {"Cyrillic", "/tmp/ВЕТРЕЛ", "Ветрел"},
    {"LetterOutsideTheBasicPlane", "\xf0\x90\x90\x80\xf0\x90\x90\x80X",
     "\xf0\x90\x90\x80\xf0\x90\x90\xa8x"},
    {"OnlyAnExtension", "/usr/bin/.hidden", ""},
#ifdef _WIN32
    {"WindowsPath", "C:\\Program Files\\Vetrel\\vetrel.exe", "vetrel"},
    {"WindowsPathUpperCase", "C:\\VETREL\\VETREL.EXE", "Vetrel"},
#endif
    {"Empty", "", ""},
};

class ApplicationTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ApplicationTitleTest, FromExecutable) {
    EXPECT_EQ(ApplicationTitle(QString::fromUtf8(GetParam().path)),
              QString::fromUtf8(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(Paths, ApplicationTitleTest, ::testing::ValuesIn(kTitles),
                         vetrel::testing::RowName());

TEST(ApplicationTitle, OfTheRunningProgram) {
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("platform_tests"));
}

struct MessageCase {
    const char* name;
    const char* message;
    const char* shown;
};

const MessageCase kMessages[] = {
    {"Letter", "Cannot open file sinus_light.bmp", "Cannot open file sinus_light.bmp."},
    {"InvalidBitmap", "Bitmap image is not valid", "Bitmap image is not valid."},
    {"Digit", "Error 42", "Error 42."},
    {"Slash", "/tmp/", "/tmp/."},
    {"CyrillicLetter", "Ошибка", "Ошибка."},
    {"FullStop", "Done.", "Done."},
    {"Exclamation", "Stop!", "Stop!"},
    {"Blank", "Trailing ", "Trailing "},
    {"Comma", "List,", "List,"},
    {"Hyphen", "Dash-", "Dash-"},
    {"ClosingParenthesis", "(x)", "(x)"},
    {"Empty", "", ""},
};

class ReportedMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ReportedMessageTest, FullStopRule) {
    EXPECT_EQ(ReportedMessage(QString::fromUtf8(GetParam().message)),
              QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Messages, ReportedMessageTest, ::testing::ValuesIn(kMessages),
                         vetrel::testing::RowName());

struct Recorded {
    QString title;
    QString message;
    int depth;  // how many reports were on screen, this one included
};

class ErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetErrorReporter([this](const QString& title, const QString& message) {
            ++depth_;
            reports_.push_back({title, message, depth_});
            if (onReport_) {
                auto next = std::move(onReport_);
                next();
            }
            --depth_;
        });
    }
    void TearDown() override { SetErrorReporter({}); }

    std::vector<Recorded> reports_;
    std::function<void()> onReport_;  // runs while the first report is "on screen"
    int depth_ = 0;
};

TEST_F(ErrorReportTest, GuardReportsOnceAndKeepsWhatWasDone) {
    int steps = 0;
    const bool ok = Guarded([&] {
        ++steps;
        throw PlatformError("Cannot open file sinus_light.bmp");
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(steps, 1);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].title, QStringLiteral("platform_tests"));
    EXPECT_EQ(reports_[0].message, QStringLiteral("Cannot open file sinus_light.bmp."));
}

TEST_F(ErrorReportTest, GuardPassesAHandlerThatSucceeds) {
    int steps = 0;
    EXPECT_TRUE(Guarded([&] { ++steps; }));
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(ErrorReportTest, GuardReportsAnExceptionOfNoKnownType) {
    EXPECT_FALSE(Guarded([] { throw 7; }));
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].message, QStringLiteral("Unknown error."));
}

TEST_F(ErrorReportTest, ReportsRaisedWhileOneIsShownFollowItInOrder) {
    std::size_t shownWhenNestedReturned = 0;
    onReport_ = [&] {
        // Handlers failing while the first box is open: each returns at once.
        ReportError(QStringLiteral("Second"));
        ReportError(QStringLiteral("First"));   // the report on screen: nothing new
        ReportError(QStringLiteral("Second"));  // already waiting
        ReportError(QStringLiteral("Third"));
        shownWhenNestedReturned = reports_.size();
    };
    ReportError(QStringLiteral("First"));

    EXPECT_EQ(shownWhenNestedReturned, 1u);
    ASSERT_EQ(reports_.size(), 3u);
    EXPECT_EQ(reports_[0].message, QStringLiteral("First."));
    EXPECT_EQ(reports_[1].message, QStringLiteral("Second."));
    EXPECT_EQ(reports_[2].message, QStringLiteral("Third."));
    for (const Recorded& r : reports_) {
        EXPECT_EQ(r.depth, 1) << r.message.toStdString();
    }

    // Once everything has been shown, the same message is reported again.
    ReportError(QStringLiteral("First"));
    EXPECT_EQ(reports_.size(), 4u);
}

// The real box: found from a timer while its modal loop runs, then closed by its OK button.
TEST(ErrorBox, IsACriticalMessageBoxWithTitleTextAndOk) {
    SetErrorReporter({});
    struct Seen {
        bool found = false;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title, text;
        QMessageBox::StandardButtons buttons;
        bool quitsOnClose = true;
        int ticksBeforeClose = 0;
        int boxesWhenNestedReturned = 0;
    } seen;

    int ticks = 0;
    QTimer ticker;  // a periodic timer keeps running behind the box
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);

    // Should the boxes not be found and closed as expected, close whatever is open after a
    // while rather than hang.
    bool gaveUp = false;
    QTimer patience;
    QObject::connect(&patience, &QTimer::timeout, [&] {
        gaveUp = true;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* any = qobject_cast<QMessageBox*>(w); any != nullptr && any->isVisible()) {
                any->done(0);
            }
        }
    });
    patience.start(20000);

    int boxesClosed = 0;
    QTimer finder;
    QObject::connect(&finder, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        if (boxesClosed == 0) {
            if (ticks < 3) {
                return;  // wait until the ticker has been seen running inside the box
            }
            seen.found = true;
            seen.icon = box->icon();
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.buttons = box->standardButtons();
            seen.quitsOnClose = box->testAttribute(Qt::WA_QuitOnClose);
            seen.ticksBeforeClose = ticks;
            // A handler failing while the box is open must not open a second box now.
            ReportError(QStringLiteral("Bitmap image is not valid"));
            int boxes = 0;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                boxes += qobject_cast<QMessageBox*>(w) != nullptr && w->isVisible() ? 1 : 0;
            }
            seen.boxesWhenNestedReturned = boxes;
        } else {
            EXPECT_EQ(box->text(), QStringLiteral("Bitmap image is not valid."));
        }
        ++boxesClosed;
        box->button(QMessageBox::Ok)->click();
    });
    finder.start(5);

    ReportError(QStringLiteral("Cannot open file sinus_light.bmp"));
    finder.stop();
    ticker.stop();
    patience.stop();

    ASSERT_FALSE(gaveUp);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.title, QStringLiteral("platform_tests"));
    EXPECT_EQ(seen.text, QStringLiteral("Cannot open file sinus_light.bmp."));
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_FALSE(seen.quitsOnClose);
    EXPECT_GE(seen.ticksBeforeClose, 3);
    EXPECT_EQ(seen.boxesWhenNestedReturned, 1);
    EXPECT_EQ(boxesClosed, 2);  // the waiting report got its own box after the first
}

}  // namespace
}  // namespace vetrel::platform
