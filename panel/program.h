// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vetrel::panel {

// The start-up sequence: the main window (its creation handler last), the instructions window
// and the about box, both hidden; then the main window is shown centred and the event loop
// runs until the main window closes. Needs a QApplication. Makes the windows readable for
// assistive technology first (InstallAccessibility). Returns the loop's exit code.
int RunProgram();

}  // namespace vetrel::panel
