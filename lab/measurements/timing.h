// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "lab/measurements/settings.h"
#include "model/bench_state.h"

namespace vetrel::lab {

// The regulator's time parameters at the radio pulse, as the bench's envelope shows them.
//
// Definition: the attack time is the time from a step of the input up by 6 dB (the start of
// the pulse's full-amplitude phase) until the output envelope's level first lies within
// `margin` dB of its new steady value (OutputLevel); the recovery time is the same after a
// step down by 6 dB (the start of the half-amplitude phase) toward OutputLevelLow. Times are
// read at the screen's columns: a step at the pulse's phase boundary t0 is answered from the
// first column of the new phase on, and the time is t(column) - t0, so the resolution is one
// column, TimePerDiv / 45 1/6 ms.
//
// The envelope's level in a column is the phase's input level plus EnvelopeOffset, the
// regulator's momentary gain. Until the envelope arrives (the bench's snap, within
// 0.015 / TimePerDiv dB of the target) that is the level the trace is drawn at; a margin of
// 0.2 dB or more is reached before any snap, so the figures are those of the drawn trace.

struct StepTiming {
    bool up;               // a step up (attack) or down (recovery)
    std::int32_t column;   // the first column of the new phase
    double stepTime;       // ms, t0: the phase boundary
    double target;         // dB, the new steady value
    double firstLevel;     // dB, the envelope in the step's column
    std::int32_t reached;  // the first column within the margin; 0 if none in the phase
    double reachedTime;    // ms, t(reached)
    double duration;       // ms, reachedTime - stepTime; meaningful when reached > 0
};

// The steps that one redraw of the bench's screen shows, in their order. A redraw begins as if
// a full phase followed a low phase settled at the EnvelopeTarget it inherits; column 1 counts
// as a step up only when that target is OutputLevelLow, a true settled low phase, or when
// `countStart` is set: then column 1 is taken for a step up as the screen seems to show it.
// The redraw runs on `bench` as it stands after a tick's readings and updates its envelope.
std::vector<StepTiming> MeasureSteps(model::BenchState& bench, double margin,
                                     bool countStart = false);

struct DeviceTiming {
    model::DeviceKind device;
    double outputLevel;                  // dB, the full phase's steady value
    double outputLevelLow;               // dB, the low phase's steady value
    bool settles;                        // false for the limiter at or below its threshold
    std::optional<StepTiming> attack;    // the first step up of the redraw that is reached
    std::optional<StepTiming> recovery;  // the first step down likewise
};

// `device` (the limiter, compressor or expander) on a bench started up with `settings` and the
// radio pulse, measured in the second redraw after start-up: the first begins from the
// envelope start-up leaves (0 dB), which is no settled state.
DeviceTiming MeasureTiming(model::DeviceKind device, const BenchSettings& settings, double margin);

// The definition in Russian, with the margin and the column's duration filled in.
QString TimingDefinition(double margin, double timePerDiv);
// The figures of `timings`, after the definition and a line of settings.
QString TimingReport(const std::vector<DeviceTiming>& timings, const BenchSettings& settings,
                     double margin);

constexpr double kLowestMargin = 0.2;   // dB
constexpr double kHighestMargin = 3.0;  // dB

}  // namespace vetrel::lab
