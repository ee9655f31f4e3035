// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "model/bench_state.h"

namespace vetrel::model {

// The rules of the bench's front panel, apart from any window: the ranges of its controls and
// what they hold after start-up, what each switch of the block diagram does to the bench, and
// what the two track bars' positions stand for. The main window, vetrel-lab and anything else
// that sets up the bench use these and nothing of their own.

// A control of the panel: the values it accepts and the one it holds after start-up.
struct ControlRange {
    std::int32_t lowest;
    std::int32_t highest;
    std::int32_t start;

    constexpr bool contains(std::int32_t value) const {
        return value >= lowest && value <= highest;
    }
};

inline constexpr ControlRange kLevelControl{-99, 40, 0};           // dB, the generator's level
inline constexpr ControlRange kFrequencyControl{20, 20000, 8000};  // Hz, the generator's frequency
inline constexpr ControlRange kThresholdControl{-40, 40, 0};       // dB, the regulators' threshold
// The track bars, by position: the time base 1 to 5 (TimePerDivAt), the sensitivity 1 to 3
// (VoltsPerDivAt).
inline constexpr ControlRange kTimeBaseControl{1, 5, 3};
inline constexpr ControlRange kSensitivityControl{1, 3, 2};

constexpr std::int32_t kLowestLevel = kLevelControl.lowest;
constexpr std::int32_t kHighestLevel = kLevelControl.highest;
constexpr std::int32_t kLowestFrequency = kFrequencyControl.lowest;
constexpr std::int32_t kHighestFrequency = kFrequencyControl.highest;
constexpr std::int32_t kLowestThreshold = kThresholdControl.lowest;
constexpr std::int32_t kHighestThreshold = kThresholdControl.highest;

// The time base of a position of its track bar (1 to 5): 0.1, 0.25, 0.5, 1.0, 1.5 ms per
// division.
constexpr double TimePerDivAt(int timeBasePosition) {
    return TimeBaseTable[timeBasePosition];
}

// The sensitivity of a position of its track bar (1 to 3): half the position in V per
// division, 2.0 in place of 1.5, so 0.5, 1.0, 2.0.
constexpr double VoltsPerDivAt(int sensitivityPosition) {
    const double volts = sensitivityPosition / 2.0;
    return volts == 1.5 ? 2.0 : volts;
}

// The noise generator is on while its level is above kNoiseOnAbove.
constexpr bool NoiseOn(const BenchState& bench) {
    return bench.NoiseLevel > kNoiseOnAbove;
}

// The noise generator feeds the compander and the plain channel only: with any other device in
// the chain its button is grey and does nothing.
constexpr bool NoiseSwitchable(DeviceKind device) {
    return device == dkCompander || device == dkOff;
}

// The generator's frequency and level controls take input unless the generator is off.
constexpr bool GeneratorControlsEnabled(SignalMode mode) {
    return mode != smOff;
}

// A device button: `device` goes into the chain. The noise generator stays as it is, on or off,
// whatever the device.
void SelectDevice(BenchState& bench, DeviceKind device);
// A signal button: the generator emits `mode`.
void SelectSignal(BenchState& bench, SignalMode mode);
// The noise button: switches the noise generator off or on (NoiseLevel -1000 and -5 swap)
// while NoiseSwitchable(DeviceKind); does nothing otherwise. True when it switched.
bool ToggleNoise(BenchState& bench);

// The panel as a student sets it: the switches of the block diagram, the generator's two
// controls, the threshold and the two track bars. The defaults are the panel right after
// start-up.
struct PanelSettings {
    DeviceKind device = kStartDevice;
    SignalMode signal = kStartSignal;
    bool noise = false;
    std::int32_t level = kLevelControl.start;          // dB, kLevelControl
    std::int32_t frequency = kFrequencyControl.start;  // Hz, kFrequencyControl
    std::int32_t threshold = kThresholdControl.start;  // dB, kThresholdControl
    int timeBasePosition = kTimeBaseControl.start;     // kTimeBaseControl
    int sensitivityPosition = kSensitivityControl.start;
};

// The bench right after start-up with the threshold of `settings`, then the switches of
// `settings` clicked in an order that reaches every combination: the noise button first, while
// no device is in the chain (so the noise may be on with any device), then the device, then the
// signal. Before the first tick: the readings are ReadPanel's.
BenchState SetUpBench(const PanelSettings& settings);

}  // namespace vetrel::model
