// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/levels.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace vetrel::model {

void ComputeLevels(BenchState& state) {
    // Whole decibels. Sums and products are formed in 64 bits, so they are exact for any
    // 32-bit settings; the panel keeps I within -1000..999, T within -40..40, N at -1000 or -5.
    const std::int64_t I = state.InputLevel;
    const std::int64_t T = state.Threshold;
    const std::int64_t N = state.NoiseLevel;
    const bool generatorOff = state.SignalMode == smOff;

    double high = 0.0;  // full phase of the pulse, and the sine
    double low = 0.0;   // the pulse's -6 dB phase
    switch (state.DeviceKind) {
        case dkLimiter:
            // One comparison decides both: just above the threshold the low phase follows the
            // 4:1 slope even where I - 6 lies below T.
            if (I > T) {
                high = static_cast<double>(T) + static_cast<double>(I - T) / 4.0;
                low = static_cast<double>(T) + static_cast<double>(I - 6 - T) / 4.0;
            } else {
                high = static_cast<double>(I);
                low = static_cast<double>(I - 6);
            }
            break;
        case dkCompressor:
            high = static_cast<double>(I) / 4.0;
            low = static_cast<double>(I - 6) / 4.0;
            break;
        case dkExpander:
            high = static_cast<double>(4 * I);
            low = static_cast<double>(4 * (I - 6));
            break;
        case dkPeakClipper:
            high = static_cast<double>(I >= T ? T : I);
            low = static_cast<double>(I - 6 >= T ? T : I - 6);
            break;
        case dkCompander:
            // Compressor (/4), the channel where the louder of signal and noise wins (the noise
            // on a tie), expander (x4); the expanded signal 4 x (I/4) is I itself.
            if (generatorOff) {
                high = low = static_cast<double>(4 * N);
            } else {
                high = static_cast<double>(N) >= static_cast<double>(I) / 4.0
                           ? static_cast<double>(4 * N)
                           : static_cast<double>(I);
                low = static_cast<double>(N) >= static_cast<double>(I - 6) / 4.0
                          ? static_cast<double>(4 * N)
                          : static_cast<double>(I - 6);
            }
            break;
        case dkOff:
        default:  // DeviceKind holds 0 to 5 only
            if (generatorOff) {
                high = low = static_cast<double>(N);
            } else {
                high = static_cast<double>(I > N ? I : N);
                low = static_cast<double>(I - 6 > N ? I - 6 : N);
            }
            break;
    }
    state.OutputLevel = high;
    state.OutputLevelLow = low;
    // 0 dB is 0.775 V. OutputLevel lies within -4000..3996 dB, so the voltage stays a finite,
    // normal double (about 7.75e-201 to 4.9e199 V).
    state.OutputVoltage = 0.775 * std::exp(std::numbers::ln10 * state.OutputLevel / 20);
}

}  // namespace vetrel::model
