#include "panel/accessibility_state.h"

#include "model/bench_state.h"
#include "panel/main_form.h"
#include "platform/accessibility.h"
#include "platform/image.h"

namespace vetrel::panel {

std::optional<bool> ButtonShowsChoice(const platform::TImage& button) {
    const TForm1* form = Form1;
    if (form == nullptr) {
        return std::nullopt;
    }
    const struct {
        const platform::TImage* button;
        bool chosen;
    } buttons[] = {
        {form->Image10, Bench.SignalMode == model::smSine},
        {form->Image11, Bench.SignalMode == model::smRadioPulse},
        {form->Image12, Bench.SignalMode == model::smOff},
        {form->Image2, Bench.DeviceKind == model::dkLimiter},
        {form->Image3, Bench.DeviceKind == model::dkCompressor},
        {form->Image4, Bench.DeviceKind == model::dkExpander},
        {form->Image5, Bench.DeviceKind == model::dkPeakClipper},
        {form->Image6, Bench.DeviceKind == model::dkCompander},
        {form->Image8, Bench.DeviceKind == model::dkCompander},
        {form->Image7, Bench.DeviceKind == model::dkOff},
        {form->Image9, Bench.NoiseLevel > model::kNoiseOnAbove},
    };
    for (const auto& b : buttons) {
        if (b.button == &button) {
            return b.chosen;
        }
    }
    return std::nullopt;
}

void InstallAccessibility() {
    platform::InstallAccessibility();
    platform::SetButtonCheckedSource(&ButtonShowsChoice);
}

}  // namespace vetrel::panel
