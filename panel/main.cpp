// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QIcon>

#include "panel/program.h"
#include "platform/translations.h"
#include "platform/window_system.h"

int main(int argc, char** argv) {
    // Without a window system the program ends with a plain word, not Qt's abort.
    vetrel::platform::WindowSystemStart windowSystem;
    QApplication app(argc, argv);
    windowSystem.Done();
    // Qt's standard texts (the text controls' context menus) in the user's language.
    vetrel::platform::InstallQtTranslations();
    // The program's icon for its windows and the task bar (the same picture as the installed
    // icon theme's).
    Q_INIT_RESOURCE(icons);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vetrel_64.png")));
    return vetrel::panel::RunProgram();
}
