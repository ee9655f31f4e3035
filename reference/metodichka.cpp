#include "reference/metodichka.h"

#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QWindow>

#include "platform/stored_layout.h"
#include "ui_metodichka.h"

namespace vetrel::reference {

TForm2::TForm2() : ui_(std::make_unique<Ui::TForm2>()) {
    ui_->setupUi(this);
    platform::ApplyFontPixelSizes(this);
    // A tool window with a narrow title bar and the close box alone.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The main window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);

    const QRect memo = ui_->Memo1->geometry();
    memoAnchors_ = QMargins(memo.left(), memo.top(), width() - (memo.left() + memo.width()),
                            height() - (memo.top() + memo.height()));
    // The designed position is that of the outer frame; uic leaves a window's position out.
    move(kDesignedLeft, kDesignedTop);
}

TForm2::~TForm2() = default;

void TForm2::Show() {
    // The frame is known once the window exists; limit the width before it first appears.
    create();
    UpdateWidthLimit();
    show();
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
    if (windowHandle() == nullptr) {
        return;
    }
    const QMargins frame = windowHandle()->frameMargins();
    const int limit = kMaxOuterWidth - frame.left() - frame.right();
    if (maximumWidth() != limit) {
        setMaximumWidth(limit);
    }
}

}  // namespace vetrel::reference
