// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLabel;
class QWidget;

namespace vetrel::platform {

// Qt Designer stores font sizes in points only, while the window layouts give character heights
// in pixels (the same at every screen density). The layouts keep them in the dynamic property
// "fontPixelSize"; this applies it to `root` and to every widget under it that has one.
void ApplyFontPixelSizes(QWidget* root);

// A label whose size follows its text (the layouts' dynamic property "autoSize" set to true).
// A word-wrapped label wraps within the width it was laid out with and then takes the height of
// the wrapped text and the width of its widest line; a single-line label takes the width and the
// height of its one line. The top-left corner stays where it is.
void FitLabelToText(QLabel* label);

// FitLabelToText for every label under `root` marked "autoSize".
void ApplyAutoSize(QWidget* root);

}  // namespace vetrel::platform
