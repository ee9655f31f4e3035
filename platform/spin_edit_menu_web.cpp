// SPDX-License-Identifier: GPL-3.0-or-later
// The spin edit's menu in the browser: opened by popup(), without a nested event loop.
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>

#include "platform/spin_edit.h"

namespace vetrel::platform {

void TSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = lineEdit()->createStandardContextMenu();
    if (menu == nullptr) {
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // As QAbstractSpinBox adds them, with its texts and so its translations.
    menu->addSeparator();
    const StepEnabled enabled = stepEnabled();
    QAction* up = menu->addAction(QCoreApplication::translate("QAbstractSpinBox", "&Step up"));
    up->setEnabled(enabled.testFlag(StepUpEnabled));
    QAction* down = menu->addAction(QCoreApplication::translate("QAbstractSpinBox", "Step &down"));
    down->setEnabled(enabled.testFlag(StepDownEnabled));
    connect(up, &QAction::triggered, this, [this] { stepBy(1); });
    connect(down, &QAction::triggered, this, [this] { stepBy(-1); });
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
                          ? event->globalPos()
                          : mapToGlobal(QPoint(width() / 2, height() / 2));
    menu->popup(at);
    event->accept();
}

}  // namespace vetrel::platform
