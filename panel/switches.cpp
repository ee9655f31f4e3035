// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/switches.h"

#include "model/panel.h"
#include "panel/main_form.h"
#include "panel/switch_table.h"
#include "platform/canvas.h"
#include "platform/error_report.h"
#include "platform/image.h"
#include "ui_main_form.h"

namespace vetrel::panel {

using pictures::Look;

// Turns a click on one of the diagram's buttons into a change of Bench and a repaint of the
// buttons concerned. ClickSwitchOf finds the handler's row in kSwitches, and the row's role leads
// to SelectSignal, SelectDevice or ToggleNoise. The pictures pass through the one PictureBuffer,
// so a loaded picture must be drawn before the next load replaces it. Form1 and PictureBuffer must
// exist before anything is painted.
platform::TImage* ButtonOf(const TForm1& form, const Switch& s) {
    return form.findChild<platform::TImage*>(QLatin1String(s.layoutName));
}

void PaintButton(platform::TImage* button, const char* fileName) {
    PictureBuffer->LoadFromFile(QString::fromLatin1(fileName));
    button->canvas().Draw(0, 0, *PictureBuffer);
}

namespace {

void Paint(const Switch& s, Look look) {
    PaintButton(ButtonOf(*Form1, s), PictureOf(s, look));
}

// The noise row stores choice 0, which is FindSwitch's default; without such a row the result
// would be null and must not be dereferenced.
const Switch& NoiseSwitch() {
    return *FindSwitch(SwitchRole::Noise);
}

void ShowDeviceButton(Look look) {
    // Runs through the whole table instead of stopping at the first match, since a device can have
    // two buttons: dkCompander paints Image6, then Image8.
    for (const Switch& s : kSwitches) {
        if (s.role == SwitchRole::Device && s.choice == Bench.DeviceKind) {
            Paint(s, look);
        }
    }
}

}  // namespace

void ShowSourceButtons(std::uint8_t mode) {
    for (const Switch& s : kSwitches) {
        if (s.role == SwitchRole::Signal) {
            Paint(s, Look::Dim);
        }
    }
    for (const Switch& s : kSwitches) {
        if (s.role == SwitchRole::Signal && s.choice == mode) {
            Paint(s, Look::Lit);
        }
    }
}

void ShowNoiseButton(bool grey) {
    // Grey takes precedence, so the noise level is not looked at while the button is disabled.
    const Look look = grey ? Look::Grey : model::NoiseOn(Bench) ? Look::Lit : Look::Dim;
    Paint(NoiseSwitch(), look);
}

void ShowDeviceButtonLit() {
    ShowDeviceButton(Look::Lit);
}
void ShowDeviceButtonDim() {
    ShowDeviceButton(Look::Dim);
}

void EnableGeneratorControls(bool enable) {
    Form1->ui().SpinEdit1->setEnabled(enable);
    Form1->ui().SpinEdit2->setEnabled(enable);
}

void SelectDevice(model::DeviceKind kind) {
    // Must precede the model call, because the dimming finds its buttons through Bench.DeviceKind,
    // which still holds the old device. From dkLimiter to dkCompander, Image2 is dimmed, then
    // Image6 and Image8 are lit.
    ShowDeviceButtonDim();
    model::SelectDevice(Bench, kind);
    ShowDeviceButtonLit();
    ShowNoiseButton(!model::NoiseSwitchable(kind));
}

void SelectSignal(model::SignalMode mode) {
    model::SelectSignal(Bench, mode);
    EnableGeneratorControls(model::GeneratorControlsEnabled(mode));
    ShowSourceButtons(mode);
}

void ToggleNoise() {
    if (!model::ToggleNoise(Bench)) {
        return;
    }
    // Unlike PaintButton, the toggle loads its picture, then changes the hint, then draws: a
    // picture that fails to load ends the toggle with the level swapped but the hint and the
    // picture as they were, so the hint keeps naming what the button's look shows.
    const Switch& noise = NoiseSwitch();
    platform::TImage* button = ButtonOf(*Form1, noise);
    // Read after the toggle, so this is the new state; the hint names what the next click will do.
    if (model::NoiseOn(Bench)) {
        PictureBuffer->LoadFromFile(QString::fromLatin1(noise.litFile));
        button->setToolTip(QStringLiteral("Выключить генератор шума"));
    } else {
        PictureBuffer->LoadFromFile(QString::fromLatin1(noise.dimFile));
        button->setToolTip(QStringLiteral("Включить генератор шума"));
    }
    button->canvas().Draw(0, 0, *PictureBuffer);
}

void ClickSwitchOf(void (TForm1::*handler)(QObject*)) {
    platform::Guarded([handler] {
        // RadioButton5Click serves two rows, but both hold the same role and choice, so the first
        // match is enough.
        const Switch* s = SwitchServedBy(handler);
        if (s == nullptr) {
            return;
        }
        switch (s->role) {
            case SwitchRole::Signal:
                SelectSignal(static_cast<model::SignalMode>(s->choice));
                break;
            case SwitchRole::Device:
                SelectDevice(static_cast<model::DeviceKind>(s->choice));
                break;
            case SwitchRole::Noise:
                ToggleNoise();
                break;
        }
    });
}

}  // namespace vetrel::panel
