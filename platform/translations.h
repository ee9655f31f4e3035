// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLibraryInfo>
#include <QLocale>
#include <QString>

namespace vetrel::platform {

// Qt's own texts (the standard context menus of the text controls, the standard buttons of its
// boxes) in the user's language, as the desktop's own controls show them: loads Qt's base
// translation for `locale` (its user-interface languages in order of preference) from
// `directory` and installs it in the application, replacing one that an earlier call installed.
// Where there is none for that language (English, the C locale) or none is installed at all,
// no translation is installed and Qt's texts stay English; nothing is reported. Returns whether
// a translation was installed. Call it once the application object exists.
bool InstallQtTranslations(
    const QLocale& locale = QLocale::system(),
    const QString& directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

}  // namespace vetrel::platform
