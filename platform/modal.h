// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QAbstractScrollArea;
class QDialog;

namespace vetrel::platform {

// Modal boxes and menus. On the desktop each runs a nested event loop (QDialog::exec,
// QMenu::exec); the browser runs none (exec() returns at once, or, with asyncify, spins), so
// there they are shown without one and what follows their closing comes by a signal. Timers go
// on behind a box on both.

// Shows `box` application-modal and active, and calls `closed` (when given) with its result once
// it has closed. On the desktop it runs the box's modal loop and returns its result, `closed`
// having run. In the browser it returns 0 at once with the box open; `closed` runs when the box
// finishes, and while it is open a window of the program that is clicked hands its activation
// back to the box, as a desktop's window manager keeps a modal box active.
int RunModalBox(QDialog* box, std::function<void(int result)> closed = {});

// The scroll bars of `area` keep their own menus (scroll here, top, bottom, ...) where a menu can
// run its loop; in the browser, where opening one would hang the page, they have none.
void KeepOnlyWorkingScrollBarMenus(QAbstractScrollArea* area);

}  // namespace vetrel::platform
