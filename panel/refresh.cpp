#include "panel/refresh.h"

#include "model/levels.h"

namespace vetrel::panel {

void ApplyPanelReadings(model::BenchState& bench, std::int32_t level, std::int32_t frequency,
                        int timeBasePosition, int sensitivityPosition) {
    bench.InputLevel = level;
    if (bench.SignalMode == model::smOff) {
        bench.InputLevel = model::kSilence;
    }
    bench.Frequency = frequency;
    bench.TimePerDiv = model::TimeBaseTable[timeBasePosition];
    bench.VoltsPerDiv = sensitivityPosition / 2.0;
    if (bench.VoltsPerDiv == 1.5) {
        bench.VoltsPerDiv = 2.0;
    }
    model::ComputeLevels(bench);
}

}  // namespace vetrel::panel
