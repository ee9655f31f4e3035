// SPDX-License-Identifier: GPL-3.0-or-later
#include "reference/about1.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPixmap>

#include <algorithm>

#include "platform/modal.h"
#include "platform/stored_layout.h"
#include "platform/window_frame.h"
#include "ui_about1.h"

namespace {
// The loudspeaker icon: 32 x 32 pixels in the 16-colour palette, transparent outside the drawing.
#include "reference/loudspeaker_icon.xpm"
}  // namespace

namespace vetrel::reference {

QPoint OwnerFormCenter(const QRect& ownerOuter, const QSize& outer) {
    // C++ integer division truncates toward zero, as the placement rule requires.
    const int left = ownerOuter.left() + (ownerOuter.width() - outer.width()) / 2;
    const int top = ownerOuter.top() + (ownerOuter.height() - outer.height()) / 2;
    return QPoint(std::max(left, 0), std::max(top, 0));
}

TAboutBox::TAboutBox(QWidget* mainWindow)
    : ui_(std::make_unique<Ui::TAboutBox>()), mainWindow_(mainWindow) {
    platform::LayoutFontSizes fontSizes(this);
    ui_->setupUi(this);
    fontSizes.Apply();
    // Dialog border: fixed size, a title bar with the close box alone (no minimise, maximise or
    // context help button).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setWindowModality(Qt::ApplicationModal);
    // The main window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    ui_->Image1->setPixmap(QPixmap(loudspeaker_icon_xpm));
}

TAboutBox::~TAboutBox() = default;

bool TAboutBox::event(QEvent* event) {
    // The labels that follow their texts take their sizes when the box is first polished: Qt
    // polishes a window before it first shows, or when it is first asked for a size. Measuring
    // the texts loads their fonts, which the program would otherwise load at start-up for a box
    // the user may never open. Qt also asks every new widget to be polished in the event loop's
    // first pass, before the main window's first frame; the box, hidden, lets that pass.
    if (event->type() == QEvent::PolishRequest && !testAttribute(Qt::WA_WState_Polished)) {
        return true;
    }
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::Polish && !labelsFitted_) {
        labelsFitted_ = true;
        platform::ApplyAutoSize(this);
    }
    return handled;
}

int TAboutBox::ShowModal() {
    const QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    if (!placed_) {
        PlaceOverMainWindow();
        placed_ = true;
    }
    platform::MakeDialogOf(this, mainWindow_);
    // Activates the window that was active before once the box has closed.
    return platform::RunModalBox(this, [previouslyActive](int) {
        if (previouslyActive != nullptr && previouslyActive->isVisible()) {
            previouslyActive->activateWindow();
        }
    });
}

void TAboutBox::reject() {
    done(mrCancel);
}

void TAboutBox::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The box cannot be minimised while it is open: the window manager would take it out of
    // sight, and with it the main window it belongs to, leaving the program blocked with nothing
    // to answer. Restored once the state change has been handled; the main window comes back
    // with it.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isMinimized() && isVisible()) {
                    setWindowState(windowState() & ~Qt::WindowMinimized);
                    raise();
                    activateWindow();
                }
            },
            Qt::QueuedConnection);
    }
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::PlaceOverMainWindow() {
    if (mainWindow_ == nullptr) {
        move(kDesignedLeft, kDesignedTop);
        return;
    }
    // By both windows' outer sizes: the main window is framed already, the box's own frame is
    // asked for before it first appears.
    platform::ArrangeByFrame(this, [this](const QMargins& frame) {
        const QSize outer = size().grownBy(frame);
        const QRect owner = mainWindow_ != nullptr ? mainWindow_->frameGeometry() : QRect();
        return QRect(OwnerFormCenter(owner, outer), outer);
    });
}

}  // namespace vetrel::reference
