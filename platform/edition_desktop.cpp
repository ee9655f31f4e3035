// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer on the desktop, Linux and Windows (modal.h, system.h).
#include <QDialog>

#include "platform/modal.h"
#include "platform/system.h"

namespace vetrel::platform {

int RunModalBox(QDialog* box, std::function<void(int result)> closed) {
    box->setWindowModality(Qt::ApplicationModal);
    const int result = box->exec();
    if (closed) {
        closed(result);
    }
    return result;
}

void KeepOnlyWorkingScrollBarMenus(QAbstractScrollArea* /*area*/) {}

void InstallCarriedFonts() {}

void EchoToConsole(const QString& /*title*/, const QString& /*message*/) {}

}  // namespace vetrel::platform
