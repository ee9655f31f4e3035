// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/panel_readings.h"

#include "model/levels.h"

namespace vetrel::model {

void ApplyPanelReadings(BenchState& bench, std::int32_t level, std::int32_t frequency,
                        int timeBasePosition, int sensitivityPosition) {
    bench.InputLevel = level;
    if (bench.SignalMode == smOff) {
        bench.InputLevel = kSilence;
    }
    bench.Frequency = frequency;
    bench.TimePerDiv = TimePerDivAt(timeBasePosition);
    bench.VoltsPerDiv = VoltsPerDivAt(sensitivityPosition);
    ComputeLevels(bench);
}

void ReadPanel(BenchState& bench, const PanelSettings& settings) {
    ApplyPanelReadings(bench, settings.level, settings.frequency, settings.timeBasePosition,
                       settings.sensitivityPosition);
}

}  // namespace vetrel::model
