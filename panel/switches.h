// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "model/bench_state.h"

class QObject;

namespace vetrel::platform {
class TImage;
}

namespace vetrel::panel {

class TForm1;

// The paint step of every button picture: loads `fileName` (a bare name, looked up in the
// working directory, read afresh each time) into PictureBuffer and draws it at (0, 0) on the
// button. A failed load throws and leaves the button as it was.
void PaintButton(platform::TImage* button, const char* fileName);

// All three signal buttons dim, then the one of `mode` lit.
void ShowSourceButtons(std::uint8_t mode);
// The noise button grey when `grey`, else lit or dim by NoiseLevel.
void ShowNoiseButton(bool grey);
// The button or buttons of the current DeviceKind, lit or dim.
void ShowDeviceButtonLit();
void ShowDeviceButtonDim();
// Enables or disables the generator's frequency and level controls, in that order.
void EnableGeneratorControls(bool enable);

// What a device button does: the old device's buttons dim, the new device set and lit, and the
// noise button repainted (grey for a device the noise generator does not feed).
void SelectDevice(model::DeviceKind kind);
// What a signal button does: the mode set, the generator's controls enabled or disabled, and
// the signal buttons repainted.
void SelectSignal(model::SignalMode mode);
// The noise button: toggles the noise generator and repaints the button where the model lets
// it switch (model::ToggleNoise), and does nothing otherwise.
void ToggleNoise();

// What the switch served by `handler` does (its row of kSwitches: SelectSignal, SelectDevice or
// ToggleNoise), a failure reported as every handler's is.
void ClickSwitchOf(void (TForm1::*handler)(QObject*));

}  // namespace vetrel::panel
