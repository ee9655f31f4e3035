#pragma once

class QWidget;

namespace vetrel::panel {

// Layouts give fonts as character heights in pixels, which a Qt Designer file cannot hold; they
// carry them instead as the dynamic property pixelFont = "Family;height[;bold][;fixed]".
// ApplyLayoutFonts gives `root` and each of its descendants that carries one that font.
void ApplyLayoutFonts(QWidget* root);

}  // namespace vetrel::panel
