// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class QLabel;
class QWidget;

namespace vetrel::platform {

// Qt Designer stores font sizes in points only, while the window layouts give character heights
// in pixels (the same at every screen density). The layouts keep them in the dynamic property
// "fontPixelSize"; this applies it to `root` and to every widget under it that has one.
void ApplyFontPixelSizes(QWidget* root);

// The layout's pixel sizes for a window built from its stored layout, without loading a font at
// a size no control keeps: a text control lays out its text in its font at every change of it,
// which loads that font at that size, and the fonts a layout sets have Qt's default size until
// the pixel sizes are applied. Made before the layout is built (setupUi) and applied once it is:
// meanwhile the window takes its own pixel size as soon as the layout gives it, so that its
// controls are made in its final font, and the line edits' font changes are held, to be taken
// once, in their final fonts, by Apply (ApplyFontPixelSizes). The fonts every control ends with
// are the same as with ApplyFontPixelSizes alone. Applied at the latest when it goes.
class LayoutFontSizes {
public:
    explicit LayoutFontSizes(QWidget* root);
    ~LayoutFontSizes();
    LayoutFontSizes(const LayoutFontSizes&) = delete;
    LayoutFontSizes& operator=(const LayoutFontSizes&) = delete;

    void Apply();

private:
    class Watch;
    std::unique_ptr<Watch> watch_;
};

// A label whose size follows its text (the layouts' dynamic property "autoSize" set to true).
// A word-wrapped label wraps within the width it was laid out with and then takes the height of
// the wrapped text and the width of its widest line; a single-line label takes the width and the
// height of its one line. The top-left corner stays where it is.
void FitLabelToText(QLabel* label);

// FitLabelToText for every label under `root` marked "autoSize".
void ApplyAutoSize(QWidget* root);

}  // namespace vetrel::platform
