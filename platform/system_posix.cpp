// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer on Linux and in the browser (system.h).
#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include "platform/system.h"

namespace vetrel::platform {

QString RegionalDecimalSeparator() {
    return QLocale().decimalPoint();
}

QString ProgramPathForTitle() {
    const QStringList arguments = QCoreApplication::arguments();
    return arguments.isEmpty() ? QCoreApplication::applicationFilePath() : arguments.first();
}

bool HintReplacedFontsVertically() {
    return false;
}

}  // namespace vetrel::platform
