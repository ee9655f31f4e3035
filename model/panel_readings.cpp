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
    bench.TimePerDiv = TimeBaseTable[timeBasePosition];
    bench.VoltsPerDiv = sensitivityPosition / 2.0;
    if (bench.VoltsPerDiv == 1.5) {
        bench.VoltsPerDiv = 2.0;
    }
    ComputeLevels(bench);
}

}  // namespace vetrel::model
