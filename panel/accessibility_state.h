// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace vetrel::platform {
class TImage;
}

namespace vetrel::panel {

// What a picture button of the main window (Form1) stands for when lit, read from the bench:
// true or false for a button that shows a choice (the signal buttons by SignalMode, the device
// buttons by DeviceKind, both compander buttons for the compander, the noise button by whether
// the noise generator runs, NoiseLevel above -100), no value for any other picture or when there
// is no main window. It answers from the bench, not from the pictures, so a picture that failed
// to load does not make the state lie.
std::optional<bool> ButtonShowsChoice(const platform::TImage& button);

// Makes the windows readable for assistive technology: the platform's interfaces for its
// controls, and the picture buttons' checked states from ButtonShowsChoice. Needs the
// QApplication, and must run before the windows are made (an interface, once made for a
// control, is kept for the control's life). Calls after the first only install the states again.
void InstallAccessibility();

}  // namespace vetrel::panel
