// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/accessibility_state.h"

#include "model/bench_state.h"
#include "model/panel.h"
#include "panel/main_form.h"
#include "panel/switch_table.h"
#include "platform/accessibility.h"
#include "platform/image.h"

namespace vetrel::panel {

namespace {

bool Chosen(const Switch& s) {
    switch (s.role) {
        case SwitchRole::Signal:
            return Bench.SignalMode == s.choice;
        case SwitchRole::Device:
            return Bench.DeviceKind == s.choice;
        case SwitchRole::Noise:
            return model::NoiseOn(Bench);
    }
    return false;
}

}  // namespace

std::optional<bool> ButtonShowsChoice(const platform::TImage& button) {
    const TForm1* form = Form1;
    if (form == nullptr || !form->isAncestorOf(&button)) {
        return std::nullopt;
    }
    const Switch* s = SwitchNamed(button.objectName().toStdString());
    if (s == nullptr) {
        return std::nullopt;
    }
    return Chosen(*s);
}

void InstallAccessibility() {
    platform::InstallAccessibility();
    platform::SetButtonCheckedSource(&ButtonShowsChoice);
}

}  // namespace vetrel::panel
