// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/program.h"

#include <QApplication>

#include "panel/accessibility_state.h"
#include "panel/main_form.h"
#include "reference/about1.h"
#include "reference/metodichka.h"

namespace vetrel::panel {

int RunProgram() {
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
