// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/program.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "panel/accessibility_state.h"
#include "panel/main_form.h"
#include "pictures/window_icon.h"
#include "platform/translations.h"
#include "reference/about1.h"
#include "reference/metodichka.h"

namespace vetrel::panel {

int RunProgram() {
    // Qt's standard texts (the text controls' context menus) in the user's language.
    platform::InstallQtTranslations();
    // The program's icon for its windows and the task bar (the same picture as the installed
    // icon theme's), from its compiled-in pixels.
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(pictures::WindowIcon())));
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
