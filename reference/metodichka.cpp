// SPDX-License-Identifier: GPL-3.0-or-later
#include "reference/metodichka.h"

#include <QMoveEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QWindow>

#include "platform/modal.h"
#include "platform/stored_layout.h"
#include "platform/window_frame.h"
#include "ui_metodichka.h"

namespace vetrel::reference {

TForm2::TForm2() : ui_(std::make_unique<Ui::TForm2>()) {
    platform::LayoutFontSizes fontSizes(this);
    ui_->setupUi(this);
    fontSizes.Apply();
    // A tool window with a narrow title bar and the close box alone.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The main window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    platform::KeepOnlyWorkingScrollBarMenus(ui_->Memo1);

    const QRect memo = ui_->Memo1->geometry();
    memoAnchors_ = QMargins(memo.left(), memo.top(), width() - (memo.left() + memo.width()),
                            height() - (memo.top() + memo.height()));
}

TForm2::~TForm2() = default;

void TForm2::Show() {
    if (!shownBefore_) {
        shownBefore_ = true;
        // The first time at the designed place with the designed outer size; the client area is
        // what the frame leaves of it.
        platform::ArrangeByFrame(this, [this](const QMargins& frame) {
            SetWidthLimit(frame);
            return QRect(kDesignedLeft, kDesignedTop, kDesignedOuterWidth, kDesignedOuterHeight);
        });
    }
    // A minimised window comes back as it was before; it has no task bar entry to be found by.
    if (isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    // Not show(), which a platform may turn into showing full screen (Qt in the browser does,
    // for every window but dialogs): the window keeps its size and place. Elsewhere the same.
    setVisible(true);
    raise();
    activateWindow();
}

void TForm2::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ui_->Memo1->setGeometry(QRect(memoAnchors_.left(), memoAnchors_.top(),
                                  width() - memoAnchors_.left() - memoAnchors_.right(),
                                  height() - memoAnchors_.top() - memoAnchors_.bottom()));
}

void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateWidthLimit();
}

void TForm2::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A window manager reports its frame once it has framed the window, often with a move.
    UpdateWidthLimit();
}

void TForm2::UpdateWidthLimit() {
    if (windowHandle() != nullptr && windowHandle()->isExposed()) {
        SetWidthLimit(platform::FrameOnScreen(this));
    }
}

void TForm2::SetWidthLimit(const QMargins& frame) {
    const int limit = kMaxOuterWidth - frame.left() - frame.right();
    if (maximumWidth() != limit) {
        setMaximumWidth(limit);
    }
}

}  // namespace vetrel::reference
