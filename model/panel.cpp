// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/panel.h"

namespace vetrel::model {

void SelectDevice(BenchState& bench, DeviceKind device) {
    bench.DeviceKind = device;
}

void SelectSignal(BenchState& bench, SignalMode mode) {
    bench.SignalMode = mode;
}

bool ToggleNoise(BenchState& bench) {
    if (!NoiseSwitchable(bench.DeviceKind)) {
        return false;
    }
    // Off and on swap: kSilence + kNoiseOn - kSilence is kNoiseOn, and back.
    bench.NoiseLevel = kSilence + kNoiseOn - bench.NoiseLevel;
    return true;
}

BenchState SetUpBench(const PanelSettings& settings) {
    BenchState bench{};
    StartUpBench(bench, settings.threshold);
    // Start-up leaves no device in the chain, where the noise button always works.
    if (settings.noise) {
        ToggleNoise(bench);
    }
    SelectDevice(bench, settings.device);
    SelectSignal(bench, settings.signal);
    return bench;
}

}  // namespace vetrel::model
