// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>

namespace vetrel::platform {

class TImage;

// Makes the platform's own controls readable for assistive technology (screen readers, through
// Qt's accessibility bridge):
// - a picture control with the hand-point cursor (the layouts' mark of a clickable picture) is a
//   button: its name is its accessibleName, its description the accessibleDescription or else
//   the hint; its one action, press, clicks it as the mouse does (the click signal, delivered
//   from the event loop, so the client is not held while the handler runs); a press on a
//   disabled control does nothing;
// - any other picture control is a graphic, with its name and description as above and its
//   picture's size;
// - a label that shows text and has an accessible name of its own (a readout, whose bare
//   number would say nothing) keeps that name and shows its current text as its value and as
//   read-only text.
// Qt asks the factory installed last first, and QApplication installs the one for Qt's own
// widgets when it is made; so this needs the application object, and should run before the
// windows are made (Qt keeps the interface it made for a control for the control's life).
// Without an application it warns and installs nothing, so that a later call can. Calls after
// the first that installed do nothing.
void InstallAccessibility();

// What a picture button's lit look stands for, as the window knows it: true or false for a
// button that shows a choice (the chosen signal or device, a running noise generator), no value
// for one that does not. Asked whenever a client reads a button's state, which then has the
// checkable and, for true, the checked flag. After each click of a picture button, clients are
// told of every button whose answer changed since it was last told. Empty (the default): no
// button shows a choice.
using ButtonCheckedSource = std::function<std::optional<bool>(const TImage& button)>;
void SetButtonCheckedSource(ButtonCheckedSource source);

}  // namespace vetrel::platform
