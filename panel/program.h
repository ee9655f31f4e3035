// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vetrel::panel {

// The start-up sequence once the QApplication exists: Qt's standard texts in the user's
// language, the program's icon, the windows made readable for assistive technology
// (InstallAccessibility); the main window (its creation handler last), the instructions window
// and the about box, both hidden; then the main window is shown centred and the event loop runs
// until the main window closes. Returns the loop's exit code.
int RunProgram();

}  // namespace vetrel::panel
