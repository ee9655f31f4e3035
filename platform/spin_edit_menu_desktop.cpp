// SPDX-License-Identifier: GPL-3.0-or-later
// The spin edit's menu on the desktop: Qt's own.
#include <QContextMenuEvent>

#include "platform/spin_edit.h"

namespace vetrel::platform {

void TSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
    QAbstractSpinBox::contextMenuEvent(event);
}

}  // namespace vetrel::platform
