// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

namespace vetrel::model {

// The regulator switched into the chain.
enum DeviceKind : std::uint8_t {
    dkLimiter = 0,
    dkCompressor = 1,
    dkExpander = 2,
    dkPeakClipper = 3,
    dkCompander = 4,
    dkOff = 5,
};

// What the generator emits.
enum SignalMode : std::uint8_t {
    smSine = 0,
    smRadioPulse = 1,
    smOff = 2,
};

// Levels in dB relative to 0.775 V; -1000 dB stands for silence. Times in ms, frequencies in Hz.
// The program has one instance, zero-filled until StartUpBench runs; tests make their own.
struct BenchState {
    model::DeviceKind DeviceKind;
    std::int32_t InputLevel;  // dB; -1000 while the generator is off
    double OutputLevel;       // dB, steady state for InputLevel
    double EnvelopeTarget;    // dB, where the envelope settles in the pulse's current phase
    double OutputLevelLow;    // dB, steady state for InputLevel - 6
    double EnvelopeOffset;    // dB, the regulator's momentary gain on the oscilloscope
    model::SignalMode SignalMode;
    std::int32_t Frequency;   // Hz
    double OutputVoltage;     // V
    std::int32_t Threshold;   // dB, of the level limiter and the peak clipper
    double PulsePeriod;       // ms
    double TimePerDiv;        // ms per division
    double VoltsPerDiv;       // V per division
    std::int32_t NoiseLevel;  // dB: -1000 off, -5 on
};

// The oscilloscope's time bases in ms per division, indexed 1 to 5 by the time-base selector;
// element 0 is unused.
inline constexpr double TimeBaseTable[6] = {0.0, 0.1, 0.25, 0.5, 1.0, 1.5};

constexpr std::int32_t kSilence = -1000;      // dB
constexpr std::int32_t kNoiseOn = -5;         // dB
constexpr std::int32_t kNoiseOnAbove = -100;  // the noise generator is on when NoiseLevel > this

// What start-up switches on: no device in the chain and the generator on the sine, the noise
// generator off, a pulse period of 2 ms.
inline constexpr DeviceKind kStartDevice = dkOff;
inline constexpr SignalMode kStartSignal = smSine;
inline constexpr double kStartPulsePeriod = 2.0;  // ms

// The start-up assignments of the main window's creation handler, in their order: the device
// off, a pulse period of 2 ms, the noise generator off, the sine, and last the threshold, which
// readThreshold reads from the threshold control only then. Every other field is left as it is
// (zero at start-up).
void StartUpBench(BenchState& state, const std::function<std::int32_t()>& readThreshold);
// The same with a threshold already known.
void StartUpBench(BenchState& state, std::int32_t threshold);

}  // namespace vetrel::model
