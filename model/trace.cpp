// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/trace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace vetrel::model {

namespace {

// Round: the nearest integer, an exact half to the even neighbour, through a signed 64-bit
// integer, then held in the signed 32-bit range: every value that fits there is exact, one beyond
// it is saturated to the nearer limit, so it stays far off the screen on its own side. The clamp
// comes first, so no double outside the integer's range ever reaches the conversion; clamping
// before or after rounding gives the same result because both limits are whole numbers.
// NaN gives 0.
//
// Within the range, adding and taking away 1.5 x 2^52 rounds in the default rounding mode
// (nearest, halves to even), as std::rint does: the sum has no bits below the units.
static_assert(FLT_EVAL_METHOD == 0, "the rounding needs double arithmetic in double precision");
std::int32_t Round32(double x) {
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(x)) {
        return 0;
    }
    const double held = std::clamp(x, kLow, kHigh);
    constexpr double kShift = 6755399441055744.0;     // 1.5 x 2^52
    const double rounded = (held + kShift) - kShift;  // IEEE arithmetic: never folded to x
    return static_cast<std::int32_t>(static_cast<std::int64_t>(rounded));
}

// A sum or difference of 32-bit values, formed in 64 bits and saturated to the 32-bit range.
std::int32_t Saturate32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// x / d, formed as a product where that is exact: d a power of two whose reciprocal is a normal
// double (the sensitivities 0.5, 1 and 2 V per division, the pulse period of 2 ms). Both forms
// are then the correctly rounded value of the same real number, so the result is the quotient's.
class Divisor {
public:
    explicit Divisor(double d) : divisor_(d) {
        int exponent = 0;
        const double mantissa = std::isfinite(d) ? std::frexp(d, &exponent) : 0.0;
        reciprocal_ = 1.0 / d;
        exact_ = std::abs(mantissa) == 0.5 && std::isnormal(reciprocal_);
    }
    double Of(double x) const { return exact_ ? x * reciprocal_ : x / divisor_; }

private:
    double divisor_;
    double reciprocal_ = 0.0;
    bool exact_ = false;
};

}  // namespace

std::int8_t SignOf(double x) {
    // NaN, neither above nor below zero, gives 0.
    return static_cast<std::int8_t>((x > 0) - (x < 0));
}

void SynthesizeTrace(BenchState& state, NoiseGenerator& noise, std::int32_t W, std::int32_t H,
                     const TraceSink& sink) {
    constexpr double kLn10 = std::numbers::ln10;
    constexpr double kPi = std::numbers::pi;

    const DeviceKind device = state.DeviceKind;
    const SignalMode signal = state.SignalMode;
    const std::int32_t input = state.InputLevel;
    const std::int32_t threshold = state.Threshold;
    const bool noiseOn = state.NoiseLevel > kNoiseOnAbove;
    const double frequency = state.Frequency;
    const Divisor pulsePeriod(state.PulsePeriod);
    const double timePerDiv = state.TimePerDiv;
    const Divisor voltsPerDiv(state.VoltsPerDiv);
    const double outputLevel = state.OutputLevel;
    const double outputLevelLow = state.OutputLevelLow;

    // Each redraw starts as if a high phase followed a low phase settled at EnvelopeTarget.
    double offset = state.EnvelopeTarget - input + 6;  // EnvelopeOffset, dB
    double target = state.EnvelopeTarget;              // EnvelopeTarget, dB
    state.EnvelopeOffset = offset;
    bool high = false;              // P: the pulse's full-amplitude phase
    double phaseInput = input;      // B, dB
    double level = outputLevelLow;  // L, dB, carried from column to column

    const std::int64_t columns = std::int64_t{W} - 2;
    if (columns <= 0) {
        return;
    }
    const double columnsReal = static_cast<double>(columns);
    const double columnsPerDiv = columnsReal / 6;  // 45 1/6 on the 273-pixel screen
    const double halfHeight = H / 2.0 - 1;         // x 0.5: pixels for a sample of 1 at 0 dB
    const std::int64_t middleRow = H / 2;          // integer division
    const bool pulse = signal == smRadioPulse;
    const bool settles = device == dkCompressor || device == dkExpander ||
                         (device == dkLimiter && pulse && input > threshold);
    const bool steady = device == dkLimiter && !settles;
    const bool noiseAdded = noiseOn && (device == dkCompander || device == dkOff);
    const double noiseSpan = device == dkCompander ? 10.0 : 60.0;  // pixels at 1 V per division
    const double noiseHalf = noiseSpan / 2;

    // The columns go in blocks through three passes: the samples, then the pulse's phase and
    // the envelope (the only values carried from column to column), then the screen values and
    // the points in column order. The sines and the exponentials of a block are then independent
    // calls that the processor overlaps; each value is the one the column's steps give.
    constexpr std::int64_t kBlock = 32;
    struct Column {
        double sample;  // s
        double level;   // L, dB
        double offset;  // EnvelopeOffset after the column, dB
        double target;  // EnvelopeTarget after the column, dB
    };
    Column block[kBlock];

    for (std::int64_t first = 1; first <= columns; first += kBlock) {
        const std::int64_t n = std::min(kBlock, columns - first + 1);

        for (std::int64_t j = 0; j < n; ++j) {
            const double c = static_cast<double>(first + j);
            // The argument is 2 pi Frequency t / 1000, in this order of operations.
            block[j].sample = std::sin(c / columnsReal * 96 * kPi * frequency / 8000 * timePerDiv);
        }

        for (std::int64_t j = 0; j < n; ++j) {
            double s = signal == smOff ? 0.0 : block[j].sample;
            // The flag is still the previous column's: the halving follows the phase one
            // column late.
            if (pulse && !high) {
                s = s / 2;
            }
            if (pulse) {
                const double c = static_cast<double>(first + j);
                const double t = c * timePerDiv / columnsPerDiv;  // ms from the left edge
                const double q = pulsePeriod.Of(t);
                const double f = q - std::trunc(q);  // the fraction of the period passed
                if (f >= 0.5 && high) {
                    high = false;
                    phaseInput = static_cast<double>(std::int64_t{input} - 6);
                    target = outputLevelLow;
                } else if (f < 0.5 && !high) {
                    high = true;
                    phaseInput = input;
                    target = outputLevel;
                }
            }
            if (settles) {
                // First-order approach of the regulator's gain toward the phase's steady level.
                offset = offset + (target - level) / 8 * timePerDiv;
                if (std::abs(level - target) / 15 * timePerDiv <= 0.001) {
                    level = target;
                } else {
                    level = phaseInput + offset;
                }
                if (signal == smSine) {
                    level = outputLevel;
                } else if (signal == smOff) {
                    level = kSilence;
                }
            } else if (steady) {
                level = outputLevel;
            } else {
                level = input;
            }
            block[j] = {s, level, offset, target};
        }

        for (std::int64_t j = 0; j < n; ++j) {
            const Column& col = block[j];
            // From about 153 dB the amplitude leaves the 32-bit range and is saturated; above
            // about 6165 dB the gain is +inf.
            const double gain = signal == smOff ? 0.0 : std::exp(kLn10 * col.level / 20);
            double amplitude = halfHeight * gain * col.sample * 0.5;
            if (std::isnan(amplitude)) {
                amplitude = 0.0;  // an infinite gain times a zero sample or a zero height
            }
            std::int32_t A = Round32(amplitude);
            const std::int32_t clip = Round32(halfHeight * std::exp(kLn10 * threshold / 20) * 0.5);
            // Magnitudes in 64 bits: the saturated -2^31 has none in 32.
            if (device == dkPeakClipper &&
                std::abs(std::int64_t{A}) > std::abs(std::int64_t{clip})) {
                A = SignOf(A) * clip;
            }

            std::int32_t y = Round32(voltsPerDiv.Of(A * 0.775));
            if (noiseAdded) {
                const double r = noise.Next();
                y = Saturate32(std::int64_t{y} +
                               Round32(voltsPerDiv.Of(r * noiseSpan - noiseHalf)));
            }
            const std::int32_t row = Saturate32(middleRow - y);
            state.EnvelopeOffset = col.offset;
            if (pulse) {
                state.EnvelopeTarget = col.target;  // changed only by the radio pulse
            }
            sink(static_cast<std::int32_t>(first + j), row);
        }
    }
}

}  // namespace vetrel::model
