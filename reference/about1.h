// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <memory>

namespace Ui {
class TAboutBox;
}

namespace vetrel::reference {

// Where a window of outer size `outer` goes when it is centred over an owner window whose outer
// (frame) rectangle is `ownerOuter`: the owner's left plus half the difference of the outer widths,
// likewise for the top; the halving truncates toward zero and a negative result becomes 0.
QPoint OwnerFormCenter(const QRect& ownerOuter, const QSize& outer);

// The about box: a fixed-size dialog naming the program, the exercise, its makers and the place
// and year of making, beside a loudspeaker icon. Shown application-modal by ShowModal; timers keep
// firing while it is open. Everything it shows comes from its stored layout.
// Reads an XPM picture of the plainest kind: one character a pixel, each colour "c #RRGGBB" or
// "c None" (transparent), `lines` strings in all (the values line, the colours, the rows), as
// Qt's own XPM reader reads it, pixel for pixel: 32 bits a pixel, premultiplied (the colours
// opaque, None 0). A null image for any other XPM, or one whose rows do not match its values.
// The box's icon is such a picture; read here, it takes no part of the C library's scanf or of
// Qt's XPM reader into memory at start-up for its 32 x 32 pixels.
QImage ReadPlainXpm(const char* const* xpm, int lines);

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // Modal results: the OK button gives mrOk, the close box (or Alt+F4) mrCancel.
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    // Designed position of the box's outer top-left corner, used only when there is no main
    // window to centre it over.
    static constexpr int kDesignedLeft = 268;
    static constexpr int kDesignedTop = 142;

    // `mainWindow` is the window the box is centred over the first time it is shown and the one
    // it is a dialog of; it does not become the box's parent (owner). It may be null (the box
    // then appears at its designed position).
    explicit TAboutBox(QWidget* mainWindow);
    ~TAboutBox() override;

    // Shows and activates the box application-modal (no other window of the program takes
    // input), runs the modal loop until OK or the close box ends it, hides the box, activates
    // the window that was active before, and returns the modal result (mrOk or mrCancel).
    // The first showing centres it over the main window (OwnerFormCenter) by both windows' outer
    // sizes; later ones leave it where it was when last hidden. The box is a transient dialog of
    // the main window, so a window manager keeps the two together.
    // In the browser, which runs no nested event loop, it returns 0 at once with the box
    // shown application-modal; the modal result then comes with finished().
    int ShowModal();

public slots:
    // The close box and Alt+F4 end the modal loop with mrCancel.
    void reject() override;

protected:
    // Fits the labels marked "autoSize" to their texts at the first polish, which a hidden box
    // has when it first shows or is first asked for a size.
    bool event(QEvent* event) override;
    // A minimised box is restored at once.
    void changeEvent(QEvent* event) override;
    // The box has no cancel button: Escape does nothing.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PlaceOverMainWindow();

    std::unique_ptr<Ui::TAboutBox> ui_;
    QPointer<QWidget> mainWindow_;
    bool placed_ = false;
    bool labelsFitted_ = false;
};

}  // namespace vetrel::reference
