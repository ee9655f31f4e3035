// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "model/bench_state.h"
#include "panel/main_form.h"
#include "pictures/artwork.h"

namespace vetrel::platform {
class TImage;
}

namespace vetrel::panel {

// What a picture button of the diagram switches.
enum class SwitchRole : std::uint8_t { Signal, Device, Noise };

// One picture button of the diagram: the control's name in the stored layout, the click handler
// bound to it (the bench's documented names: RadioButton1Click to RadioButton9Click and
// CheckBox2Click, although they serve picture buttons), what it switches, and its pictures.
struct Switch {
    const char* layoutName;
    void (TForm1::*handler)(QObject*);
    SwitchRole role;
    std::uint8_t choice;  // the SignalMode or DeviceKind it chooses; 0 for the noise button
    const char* litFile;
    const char* dimFile;
    const char* greyFile;  // the noise button only: shown while the noise cannot be switched
    const char* alias;     // what the button is, in words (an identifier, for test names)
};

// Every picture button of the diagram. The order is the repaint order: the signal buttons are
// dimmed in this order, and the compander's compressor half is painted before its expander
// half.
inline constexpr std::array<Switch, 11> kSwitches{{
    {"Image10", &TForm1::RadioButton6Click, SwitchRole::Signal, model::smSine,
     pictures::kSinusLight, pictures::kSinusDark, nullptr, "Sine"},
    {"Image11", &TForm1::RadioButton7Click, SwitchRole::Signal, model::smRadioPulse,
     pictures::kRadioimpLight, pictures::kRadioimpDark, nullptr, "RadioPulse"},
    {"Image12", &TForm1::RadioButton9Click, SwitchRole::Signal, model::smOff, pictures::kOtklLight,
     pictures::kOtklDark, nullptr, "SignalOff"},
    {"Image2", &TForm1::RadioButton1Click, SwitchRole::Device, model::dkLimiter, pictures::kOuLight,
     pictures::kOuDark, nullptr, "Limiter"},
    {"Image3", &TForm1::RadioButton2Click, SwitchRole::Device, model::dkCompressor,
     pictures::kSzhimLight, pictures::kSzhimDark, nullptr, "Compressor"},
    {"Image4", &TForm1::RadioButton3Click, SwitchRole::Device, model::dkExpander,
     pictures::kRasshLight, pictures::kRasshDark, nullptr, "Expander"},
    {"Image5", &TForm1::RadioButton4Click, SwitchRole::Device, model::dkPeakClipper,
     pictures::kPikosrLight, pictures::kPikosrDark, nullptr, "PeakClipper"},
    {"Image6", &TForm1::RadioButton5Click, SwitchRole::Device, model::dkCompander,
     pictures::kSzhimLight, pictures::kSzhimDark, nullptr, "CompanderCompressor"},
    {"Image8", &TForm1::RadioButton5Click, SwitchRole::Device, model::dkCompander,
     pictures::kRasshLight, pictures::kRasshDark, nullptr, "CompanderExpander"},
    {"Image7", &TForm1::RadioButton8Click, SwitchRole::Device, model::dkOff, pictures::kOtklLight,
     pictures::kOtklDark, nullptr, "DeviceOff"},
    {"Image9", &TForm1::CheckBox2Click, SwitchRole::Noise, 0, pictures::kGenshumLight,
     pictures::kGenshumDark, pictures::kGenshumGray, "Noise"},
}};

// The first button that chooses `choice` in `role` (the compander's compressor half for the
// compander), or null when there is none.
constexpr const Switch* FindSwitch(SwitchRole role, std::uint8_t choice = 0) {
    for (const Switch& s : kSwitches) {
        if (s.role == role && s.choice == choice) {
            return &s;
        }
    }
    return nullptr;
}

// The first button whose click `handler` serves, or null when none.
constexpr const Switch* SwitchServedBy(void (TForm1::*handler)(QObject*)) {
    for (const Switch& s : kSwitches) {
        if (s.handler == handler) {
            return &s;
        }
    }
    return nullptr;
}

// The button named `layoutName` in the stored layout, or null when no switch has that name.
constexpr const Switch* SwitchNamed(std::string_view layoutName) {
    for (const Switch& s : kSwitches) {
        if (layoutName == s.layoutName) {
            return &s;
        }
    }
    return nullptr;
}

// The picture file of `look` (grey only for the noise button).
constexpr const char* PictureOf(const Switch& s, pictures::Look look) {
    switch (look) {
        case pictures::Look::Lit:
            return s.litFile;
        case pictures::Look::Dim:
            return s.dimFile;
        case pictures::Look::Grey:
            return s.greyFile;
    }
    return nullptr;
}

// The control of `s` in `form`'s layout.
platform::TImage* ButtonOf(const TForm1& form, const Switch& s);

}  // namespace vetrel::panel
