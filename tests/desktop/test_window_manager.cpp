// SPDX-License-Identifier: GPL-3.0-or-later
// The three windows on a real X server: placed by their outer sizes from the frame they really
// get, shown where they stay, and minimised and restored as a window manager (openbox) does it.
// The Placement cases run with openbox and with no window manager at all (zero frames); the
// Framed cases need a manager.

#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "panel/main_form.h"
#include "reference/about1.h"
#include "reference/metodichka.h"
#include "tests/desktop/x_probe.h"
#include "tests/desktop/x_session.h"
#include "tests/panel/panel_fixture.h"

namespace vetrel::desktop_testing {
namespace {

using panel::AboutBox;
using panel::Form2;

// Long enough for a loaded machine; a condition normally holds within milliseconds.
constexpr int kTimeoutMs = 20000;

// Motif hint bits (_MOTIF_WM_HINTS: flags, functions, decorations, ...).
constexpr std::uint32_t kMotifFunctions = 1;    // flags: the functions field is given
constexpr std::uint32_t kMotifDecorations = 2;  // flags: the decorations field is given
constexpr std::uint32_t kFunctionAll = 1;
constexpr std::uint32_t kFunctionMinimize = 8;
constexpr std::uint32_t kFunctionMaximize = 16;
constexpr std::uint32_t kFunctionClose = 32;
constexpr std::uint32_t kDecorAll = 1;
constexpr std::uint32_t kDecorMinimize = 32;
constexpr std::uint32_t kDecorMaximize = 64;

xcb_window_t XId(QWidget* window) {
    return static_cast<xcb_window_t>(window->winId());
}

bool HasWindowManager() {
    return CurrentWindowManager() != WindowManager::none;
}

// Left and top that centre `inner` over `outer`, halves truncated (the placement rule).
QPoint CentredOver(const QRect& outer, const QSize& inner) {
    return QPoint(outer.left() + (outer.width() - inner.width()) / 2,
                  outer.top() + (outer.height() - inner.height()) / 2);
}

class Desktop : public panel::testing::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        ASSERT_TRUE(probe_.connected()) << "no X server at $DISPLAY";
    }

    // The start-up sequence and the main window shown as at start-up; returns once it is on
    // screen.
    void StartAndShow() {
        Start();
        form_->ShowCentred();
        ASSERT_TRUE(WaitUntilOnScreen(form_));
    }

    // True once `window` is mapped, managed (a normal WM_STATE under a manager) and Qt knows
    // the outer rectangle the server has.
    bool WaitUntilOnScreen(QWidget* window) {
        return QTest::qWaitFor(
            [&] {
                const xcb_window_t id = XId(window);
                return window->isVisible() && probe_.IsViewable(id) &&
                       (!HasWindowManager() || probe_.WmState(id) == XProbe::kNormalState) &&
                       window->frameGeometry() == probe_.OuterGeometry(id);
            },
            kTimeoutMs);
    }

    // True once `window` is the active window for the manager and for Qt: the program has
    // nothing left to ask the manager about it.
    bool WaitUntilActive(QWidget* window) {
        return QTest::qWaitFor(
            [&] {
                return (!HasWindowManager() || probe_.ActiveWindow() == XId(window)) &&
                       QApplication::activeWindow() == window;
            },
            kTimeoutMs);
    }

    // Where the window's frame (or the bare window) has stood since it was mapped.
    std::vector<QPoint> PlacesSinceMapped(QWidget* window) {
        return probe_.PositionsSinceMapped(probe_.TopLevel(XId(window)));
    }

    // Opens the about box from the menu and runs `driver` inside its modal loop; the driver
    // ends the loop.
    void RunAboutBox(const std::function<void()>& driver) {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, AboutBox, [] {
            ADD_FAILURE() << "the modal loop did not end";
            AboutBox->done(-1);
        });
        QTimer::singleShot(0, AboutBox, [&] {
            EXPECT_TRUE(WaitUntilOnScreen(AboutBox)) << "the box is on screen";
            EXPECT_TRUE(WaitUntilActive(AboutBox)) << "the box is active";
            driver();
            watchdog.start(kTimeoutMs);
        });
        form_->N3Click(nullptr);
    }

    XProbe probe_;
};

class Placement : public Desktop {};
class Framed : public Desktop {
protected:
    void SetUp() override {
        if (!HasWindowManager()) {
            GTEST_SKIP() << "needs a window manager";
        }
        Desktop::SetUp();
    }
};

TEST_F(Placement, MainWindowIsCentredOnTheDesktopByItsOuterSize) {
    StartAndShow();
    const QRect outer = probe_.OuterGeometry(XId(form_));
    const QRect client = probe_.ClientGeometry(XId(form_));
    EXPECT_EQ(client.size(), QSize(769, 330 + form_->menuBar()->height()));
    if (HasWindowManager()) {
        EXPECT_GT(outer.height(), client.height()) << "the manager put a title bar on it";
    } else {
        EXPECT_EQ(outer, client) << "no manager, no frame";
    }
    const QRect desktop(0, 0, XSession::kScreenWidth, XSession::kScreenHeight);
    EXPECT_EQ(outer.topLeft(), CentredOver(desktop, outer.size()));
    EXPECT_EQ(PlacesSinceMapped(form_), std::vector<QPoint>{outer.topLeft()})
        << "the window appears where it stays";
}

TEST_F(Placement, AboutBoxIsCentredOverTheMainWindowByBothOuterSizes) {
    StartAndShow();
    const QRect main = probe_.OuterGeometry(XId(form_));
    QRect box;
    QRect client;
    std::vector<QPoint> places;
    RunAboutBox([&] {
        box = probe_.OuterGeometry(XId(AboutBox));
        client = probe_.ClientGeometry(XId(AboutBox));
        places = PlacesSinceMapped(AboutBox);
        AboutBox->accept();
    });
    EXPECT_EQ(client.size(), QSize(283, 260));
    EXPECT_EQ(box.size() == client.size(), !HasWindowManager());
    EXPECT_EQ(box.topLeft(), CentredOver(main, box.size()));
    EXPECT_EQ(places, std::vector<QPoint>{box.topLeft()}) << "the box appears where it stays";
}

TEST_F(Placement, InstructionsWindowFirstAppearsWithItsDesignedOuterRectangle) {
    StartAndShow();
    form_->N1Click(nullptr);
    ASSERT_TRUE(WaitUntilOnScreen(Form2));
    EXPECT_EQ(probe_.OuterGeometry(XId(Form2)), QRect(192, 117, 544, 421));
    EXPECT_EQ(PlacesSinceMapped(Form2), std::vector<QPoint>{QPoint(192, 117)});
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form2));
}

TEST_F(Framed, InstructionsWindowIsAToolWindowWithTheCloseBoxAloneAtMost550Wide) {
    StartAndShow();
    form_->N1Click(nullptr);
    ASSERT_TRUE(WaitUntilOnScreen(Form2));
    const xcb_window_t id = XId(Form2);
    const std::vector<std::uint32_t> type = probe_.Property(id, "_NET_WM_WINDOW_TYPE");
    ASSERT_FALSE(type.empty());
    EXPECT_EQ(probe_.AtomNames(id, "_NET_WM_WINDOW_TYPE").count("_NET_WM_WINDOW_TYPE_UTILITY"), 1u);
    const std::vector<std::uint32_t> motif = probe_.Property(id, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    ASSERT_EQ(motif[0] & (kMotifFunctions | kMotifDecorations),
              kMotifFunctions | kMotifDecorations);
    EXPECT_EQ(motif[1] & (kFunctionAll | kFunctionMinimize | kFunctionMaximize), 0u);
    EXPECT_NE(motif[1] & kFunctionClose, 0u);
    EXPECT_EQ(motif[2] & (kDecorAll | kDecorMinimize | kDecorMaximize), 0u);

    // A drag to 1000 pixels wide, as the manager is asked for it, ends at 550 outside.
    const QRect before = probe_.OuterGeometry(id);
    probe_.RequestClientSize(id, QSize(1000, 300));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QRect outer = probe_.OuterGeometry(id);
            return outer.height() != before.height() && Form2->frameGeometry() == outer;
        },
        kTimeoutMs));
    EXPECT_EQ(probe_.OuterGeometry(id).width(), 550);
}

TEST_F(Framed, ShowBringsBackAMinimisedInstructionsWindowRaisedAndActive) {
    StartAndShow();
    form_->N1Click(nullptr);
    ASSERT_TRUE(WaitUntilOnScreen(Form2));
    ASSERT_TRUE(WaitUntilActive(Form2));
    const xcb_window_t id = XId(Form2);
    probe_.Iconify(id);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return probe_.WmState(id) == XProbe::kIconicState && Form2->isMinimized(); },
        kTimeoutMs))
        << "the manager minimised the window";

    form_->N1Click(nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<xcb_window_t> stacking = probe_.Stacking();
            return probe_.WmState(id) == XProbe::kNormalState && probe_.IsViewable(id) &&
                   !stacking.empty() && stacking.back() == id;
        },
        kTimeoutMs))
        << "shown, on top of the program's windows";
    EXPECT_TRUE(WaitUntilActive(Form2));
    EXPECT_FALSE(Form2->isMinimized());
}

TEST_F(Framed, AboutBoxIsAModalDialogOfTheMainWindowThatCannotBeMinimised) {
    StartAndShow();
    const xcb_window_t main = XId(form_);
    RunAboutBox([&] {
        const xcb_window_t box = XId(AboutBox);
        EXPECT_EQ(probe_.Property(box, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{main});
        EXPECT_EQ(probe_.AtomNames(box, "_NET_WM_STATE").count("_NET_WM_STATE_MODAL"), 1u);
        const std::vector<std::uint32_t> motif = probe_.Property(box, "_MOTIF_WM_HINTS");
        EXPECT_GE(motif.size(), 3u);
        if (motif.size() >= 3) {
            EXPECT_EQ(motif[0] & kMotifFunctions, kMotifFunctions);
            EXPECT_EQ(motif[1] & (kFunctionAll | kFunctionMinimize | kFunctionMaximize), 0u);
            EXPECT_EQ(motif[2] & (kDecorAll | kDecorMinimize | kDecorMaximize), 0u);
        }
        const std::set<std::string> actions = probe_.AtomNames(box, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_FALSE(actions.empty());
        for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                   "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
            EXPECT_EQ(actions.count(action), 0u) << action;
        }

        // Minimising the box, or the main window it belongs to, leaves both on screen: the
        // manager takes them away together and the box brings them back.
        probe_.WatchMapping(box);
        for (const xcb_window_t target : {box, main}) {
            SCOPED_TRACE(target == box ? "the box minimised" : "the main window minimised");
            // The box on screen and active: the program has nothing left to ask the manager.
            EXPECT_TRUE(WaitUntilActive(AboutBox));
            const int unmappings = probe_.Unmappings(box);
            probe_.Iconify(target);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return probe_.Unmappings(box) > unmappings &&
                           probe_.WmState(box) == XProbe::kNormalState &&
                           probe_.WmState(main) == XProbe::kNormalState && probe_.IsViewable(box) &&
                           probe_.IsViewable(main);
                },
                kTimeoutMs))
                << "taken away and back";
            EXPECT_TRUE(AboutBox->isVisible());
            EXPECT_FALSE(AboutBox->isMinimized());
        }
        EXPECT_EQ(QApplication::activeModalWidget(), AboutBox) << "still the modal box";
        AboutBox->accept();
    });
}

TEST_F(Framed, MainWindowMinimisesAndRestoresButDoesNotResize) {
    StartAndShow();
    // Once the about box has been closed, nothing holds the main window on screen.
    RunAboutBox([] { AboutBox->accept(); });
    const xcb_window_t main = XId(form_);
    const std::set<std::string> actions = probe_.AtomNames(main, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_EQ(actions.count("_NET_WM_ACTION_MINIMIZE"), 1u);
    for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                               "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
        EXPECT_EQ(actions.count(action), 0u) << action;
    }

    probe_.Iconify(main);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return probe_.WmState(main) == XProbe::kIconicState && form_->isMinimized(); },
        kTimeoutMs));
    probe_.Activate(main);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return probe_.WmState(main) == XProbe::kNormalState && probe_.IsViewable(main) &&
                   !form_->isMinimized();
        },
        kTimeoutMs));
}

}  // namespace
}  // namespace vetrel::desktop_testing
