// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer on Windows (system.h).
#include <QCoreApplication>
#include <QLocale>

#include <windows.h>

#include "platform/system.h"

namespace vetrel::platform {

QString RegionalDecimalSeparator() {
    // The user's regional settings as they are now (Control Panel, Region, Additional settings):
    // read at every call, so a change shows at the next refresh without a restart. A default
    // locale that the program set itself (QLocale::setDefault) is followed as on Linux.
    if (QLocale() != QLocale::system()) {
        return QLocale().decimalPoint();
    }
    wchar_t text[8] = {};  // the system allows at most three characters and the terminator
    const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, text, 8);
    return length > 1 ? QString::fromWCharArray(text, length - 1) : QString();
}

QString ProgramPathForTitle() {
    // "vetrel" typed at a prompt starts vetrel.exe: the file's own name gives the title.
    return QCoreApplication::applicationFilePath();
}

bool HintReplacedFontsVertically() {
    return true;
}

}  // namespace vetrel::platform
