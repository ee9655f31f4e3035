// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/program.h"

#include <QApplication>
#include <QIcon>

#include "panel/accessibility_state.h"
#include "panel/main_form.h"
#include "platform/translations.h"
#include "reference/about1.h"
#include "reference/metodichka.h"

// Outside any namespace, named or not, as Qt's resource initialisation must be called.
static void InitIconResource() {
    Q_INIT_RESOURCE(icons);
}

namespace vetrel::panel {

int RunProgram() {
    // Qt's standard texts (the text controls' context menus) in the user's language.
    platform::InstallQtTranslations();
    // The program's icon for its windows and the task bar (the same picture as the installed
    // icon theme's).
    InitIconResource();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vetrel_64.png")));
    // Before any window exists, so that every control gets the program's own interfaces.
    InstallAccessibility();
    auto* mainWindow = new TForm1;
    Form2 = new reference::TForm2;
    AboutBox = new reference::TAboutBox(mainWindow);
    mainWindow->ShowCentred();
    const int code = QApplication::exec();
    delete AboutBox;
    AboutBox = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete mainWindow;
    return code;
}

}  // namespace vetrel::panel
