// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QWidget>

#include <memory>

namespace Ui {
class TForm2;
}

namespace vetrel::reference {

// The instructions window: a sizeable tool window with only a close box, showing the exercise's
// instructions in the read-only memo `Memo1`. Everything it shows comes from its stored layout.
// It is not modal. Its close box hides it; nothing is destroyed, so its position, size, scroll
// position and caret survive until it is shown again. Created hidden, parentless (the main window
// may cover it), and it does not keep the program running once the main window has closed.
class TForm2 : public QWidget {
    Q_OBJECT
public:
    // Designed position and size of the window's outer rectangle, frame included, in screen
    // pixels (the layout's client area of 536 x 393 is what the frame it was made with left of
    // it); the outer width may not exceed kMaxOuterWidth.
    static constexpr int kDesignedLeft = 192;
    static constexpr int kDesignedTop = 117;
    static constexpr int kDesignedOuterWidth = 544;
    static constexpr int kDesignedOuterHeight = 421;
    static constexpr int kMaxOuterWidth = 550;

    TForm2();
    ~TForm2() override;

    // Makes the window visible, raises it above the program's other windows and activates it.
    // The first time it appears at its designed position and outer size, later where and as large
    // as the user left it. When it is already visible this only raises and activates it; a
    // minimised window is restored first.
    void Show();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Keeps the outer width within kMaxOuterWidth for the frame the window system reports once
    // the window is on screen, or for `frame` before.
    void UpdateWidthLimit();
    void SetWidthLimit(const QMargins& frame);

    std::unique_ptr<Ui::TForm2> ui_;
    // Distances of the memo's edges to the same edges of the client area, as laid out (the right
    // one is negative: the memo reaches past the client area). Kept on every resize.
    QMargins memoAnchors_;
    bool shownBefore_ = false;
};

}  // namespace vetrel::reference
