#include "model/trace.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace vetrel::model {

namespace {

// Round: the nearest integer, an exact half to the even neighbour (the default rounding mode),
// through a signed 64-bit integer, held within +-kFarOff. The clamp comes first, so no double
// outside the integer's range ever reaches the conversion; clamping before or after rounding
// gives the same result because the bound is a whole number. NaN gives 0.
std::int32_t RoundFar(double x) {
    if (x >= kFarOff) {
        return kFarOff;
    }
    if (x <= -kFarOff) {
        return -kFarOff;
    }
    if (std::isnan(x)) {
        return 0;
    }
    return static_cast<std::int32_t>(static_cast<std::int64_t>(std::rint(x)));
}

std::int32_t ClampFar(std::int64_t v) {
    if (v > kFarOff) {
        return kFarOff;
    }
    if (v < -kFarOff) {
        return -kFarOff;
    }
    return static_cast<std::int32_t>(v);
}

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
    const double pulsePeriod = state.PulsePeriod;
    const double timePerDiv = state.TimePerDiv;
    const double voltsPerDiv = state.VoltsPerDiv;
    const double outputLevel = state.OutputLevel;
    const double outputLevelLow = state.OutputLevelLow;

    // Each redraw starts as if a high phase followed a low phase settled at EnvelopeTarget.
    state.EnvelopeOffset = state.EnvelopeTarget - input + 6;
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

    for (std::int64_t column = 1; column <= columns; ++column) {
        const double c = static_cast<double>(column);
        const double t = c * timePerDiv / columnsPerDiv;  // ms from the left edge

        // The argument is 2 pi Frequency t / 1000, in this order of operations.
        double s = std::sin(c / columnsReal * 96 * kPi * frequency / 8000 * timePerDiv);
        if (signal == smOff) {
            s = 0.0;
        }
        // The flag is still the previous column's: the halving follows the phase one column late.
        if (pulse && !high) {
            s = s / 2;
        }

        if (pulse) {
            const double q = t / pulsePeriod;
            const double f = q - std::trunc(q);  // the fraction of the period passed
            if (f >= 0.5 && high) {
                high = false;
                phaseInput = static_cast<double>(std::int64_t{input} - 6);
                state.EnvelopeTarget = outputLevelLow;
            } else if (f < 0.5 && !high) {
                high = true;
                phaseInput = input;
                state.EnvelopeTarget = outputLevel;
            }
        }

        if (settles) {
            // First-order approach of the regulator's gain toward the phase's steady level.
            const double target = state.EnvelopeTarget;
            state.EnvelopeOffset = state.EnvelopeOffset + (target - level) / 8 * timePerDiv;
            if (std::abs(level - target) / 15 * timePerDiv <= 0.001) {
                level = target;
            } else {
                level = phaseInput + state.EnvelopeOffset;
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

        // Above about 6165 dB the gain is +inf; amplitudes beyond kFarOff are clamped to it.
        const double gain = signal == smOff ? 0.0 : std::exp(kLn10 * level / 20);
        double amplitude = halfHeight * gain * s * 0.5;
        if (std::isnan(amplitude)) {
            amplitude = 0.0;  // an infinite gain times a zero sample or a zero height
        }
        std::int32_t A = RoundFar(amplitude);
        const std::int32_t clip = RoundFar(halfHeight * std::exp(kLn10 * threshold / 20) * 0.5);
        if (device == dkPeakClipper && std::abs(A) > std::abs(clip)) {
            A = SignOf(A) * clip;
        }

        std::int32_t y = RoundFar(A * 0.775 / voltsPerDiv);
        if (noiseAdded) {
            const double r = noise.Next();
            y = ClampFar(std::int64_t{y} + RoundFar((r * noiseSpan - noiseHalf) / voltsPerDiv));
        }
        const std::int32_t row = ClampFar(middleRow - y);
        sink(static_cast<std::int32_t>(column), row);
    }
}

}  // namespace vetrel::model
