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

constexpr double kLn10 = std::numbers::ln10;
constexpr double kPi = std::numbers::pi;

// Round: the nearest integer, an exact half to the even neighbour, through a signed 64-bit
// integer, then held in the signed 32-bit range: every value that fits there is exact, one beyond
// it is saturated to the nearer limit, so it stays far off the screen on its own side. The clamp
// comes first, so no double outside the integer's range ever reaches the conversion; clamping
// before or after rounding gives the same result because both limits are whole numbers.
// NaN gives 0.
//
// How: once held within +-2^31, x + 1.5 x 2^52 lies between 2^52 and 2^53, where doubles are
// exactly the whole numbers, so the addition itself rounds x to a whole number in the default
// rounding mode (nearest, halves to even: std::rint's result), and taking 1.5 x 2^52 away again
// is exact. The program never changes the rounding mode.
//
// Why not std::rint: it has to be right for every double, so the compiler's inline form of it
// (on the x86-64 baseline, which has no rounding instruction) tests the magnitude against 2^52,
// branches, and puts the sign back for -0; std::llrint is a library call. Here the clamp to the
// 32-bit range has to come first anyway, so every value that reaches the addition is in range
// and the two additions are all the rounding costs. A point is rounded two or three times,
// 271 points a redraw; the library call cost more than the rest of a point's arithmetic.
// The trick needs double arithmetic without excess precision (x87) and without value-changing
// optimisation (-ffast-math would fold the two additions into x): both are checked here.
static_assert(FLT_EVAL_METHOD == 0, "the rounding needs double arithmetic in double precision");
#ifdef __FAST_MATH__
#error "the trace's rounding needs IEEE arithmetic: build without -ffast-math"
#endif
std::int32_t Round32(double x) {
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    constexpr double kShift = 6755399441055744.0;  // 1.5 x 2^52
    // Nearly every value is a pixel offset well within the range: one test passes it, where
    // the clamp would leave it as it is. NaN fails the test.
    if (std::abs(x) <= kHigh) [[likely]] {
        return static_cast<std::int32_t>((x + kShift) - kShift);  // IEEE: never folded to x
    }
    if (std::isnan(x)) {
        return 0;
    }
    const double held = std::clamp(x, kLow, kHigh);
    const double rounded = (held + kShift) - kShift;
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

// What a redraw reads of the record, once at its start, and the screen's geometry.
struct Redraw {
    explicit Redraw(const BenchState& state, std::int32_t W, std::int32_t H)
        : device(state.DeviceKind),
          signal(state.SignalMode),
          input(state.InputLevel),
          frequency(state.Frequency),
          timePerDiv(state.TimePerDiv),
          pulsePeriod(state.PulsePeriod),
          voltsPerDiv(state.VoltsPerDiv),
          outputLevel(state.OutputLevel),
          outputLevelLow(state.OutputLevelLow),
          columns(std::int64_t{W} - 2),
          columnsReal(static_cast<double>(columns)),
          columnsPerDiv(columnsReal / 6),
          halfHeight(H / 2.0 - 1),
          middleRow(H / 2),
          pulse(signal == smRadioPulse),
          settles(device == dkCompressor || device == dkExpander ||
                  (device == dkLimiter && pulse && input > state.Threshold)),
          steady(device == dkLimiter && !settles),
          noiseAdded(state.NoiseLevel > kNoiseOnAbove &&
                     (device == dkCompander || device == dkOff)),
          noiseSpan(device == dkCompander ? 10.0 : 60.0),
          noiseHalf(noiseSpan / 2),
          // The threshold is read once per redraw, so its amplitude is made once.
          clip(device == dkPeakClipper
                   ? Round32(halfHeight * std::exp(kLn10 * state.Threshold / 20) * 0.5)
                   : 0),
          clipMagnitude(std::abs(std::int64_t{clip})),
          clips(device == dkPeakClipper) {}

    DeviceKind device;
    SignalMode signal;
    std::int32_t input;      // dB
    double frequency;        // Hz
    double timePerDiv;       // ms per division
    Divisor pulsePeriod;     // ms
    Divisor voltsPerDiv;     // V per division
    double outputLevel;      // dB
    double outputLevelLow;   // dB
    std::int64_t columns;    // W - 2: the points of the trace
    double columnsReal;      // the same as a double
    double columnsPerDiv;    // 45 1/6 on the 273-pixel screen
    double halfHeight;       // x 0.5: pixels for a sample of 1 at 0 dB
    std::int64_t middleRow;  // integer division
    bool pulse;              // the radio pulse: a phase and a halving
    bool settles;            // the regulator's gain approaches each phase's level
    bool steady;             // the limiter below its threshold: the steady level throughout
    bool noiseAdded;         // the noise reaches the screen: one draw per column
    double noiseSpan;        // pixels at 1 V per division
    double noiseHalf;        // half the span: the noise is centred on the trace
    std::int32_t clip;       // the peak clipper's cut, pixels (0 for the other devices)
    std::int64_t clipMagnitude;
    bool clips;  // the peak clipper: amplitudes beyond the cut are cut
};

// The generator's sample in column c (from 1 on the left); none while the generator is off.
double Sample(const Redraw& r, std::int64_t c) {
    if (r.signal == smOff) {
        return 0.0;
    }
    // The argument is 2 pi Frequency t / 1000, in this order of operations.
    const double column = static_cast<double>(c);
    return std::sin(column / r.columnsReal * 96 * kPi * r.frequency / 8000 * r.timePerDiv);
}

// The pulse's phase and the regulator's gain, the only values carried from column to column.
// Each redraw starts as if a high phase followed a low phase settled at the target handed on.
class Envelope {
public:
    Envelope(const Redraw& r, double handedOnTarget)
        : r_(r),
          offset_(handedOnTarget - r.input + 6),
          target_(handedOnTarget),
          phaseInput_(r.input),
          level_(r.outputLevelLow) {}

    double offset() const { return offset_; }  // EnvelopeOffset, dB
    double target() const { return target_; }  // EnvelopeTarget, dB

    // One column: halves `sample` in the pulse's low phase and gives the column's level, dB.
    // kPulse is the redraw's r.pulse.
    template <bool kPulse>
    double Step(std::int64_t c, double& sample) {
        if constexpr (kPulse) {
            // The flag is still the previous column's: the halving follows the phase one
            // column late.
            if (!high_) {
                sample = sample / 2;
            }
            FollowPhase(c);
        }
        if (r_.settles) {
            Settle();
        } else if (r_.steady) {
            level_ = r_.outputLevel;
        } else {
            level_ = r_.input;
        }
        return level_;
    }

private:
    void FollowPhase(std::int64_t c) {
        const double t = static_cast<double>(c) * r_.timePerDiv / r_.columnsPerDiv;  // ms
        const double q = r_.pulsePeriod.Of(t);
        const double f = q - std::trunc(q);  // the fraction of the period passed
        if (f >= 0.5 && high_) {
            high_ = false;
            phaseInput_ = static_cast<double>(std::int64_t{r_.input} - 6);
            target_ = r_.outputLevelLow;
        } else if (f < 0.5 && !high_) {
            high_ = true;
            phaseInput_ = r_.input;
            target_ = r_.outputLevel;
        }
    }

    // First-order approach of the regulator's gain toward the phase's steady level.
    void Settle() {
        offset_ = offset_ + (target_ - level_) / 8 * r_.timePerDiv;
        if (std::abs(level_ - target_) / 15 * r_.timePerDiv <= 0.001) {
            level_ = target_;
        } else {
            level_ = phaseInput_ + offset_;
        }
        if (r_.signal == smSine) {
            level_ = r_.outputLevel;
        } else if (r_.signal == smOff) {
            level_ = kSilence;
        }
    }

    const Redraw& r_;
    double offset_;      // dB
    double target_;      // dB
    bool high_ = false;  // P: the pulse's full-amplitude phase
    double phaseInput_;  // B, dB
    double level_;       // L, dB
};

// Half the screen's height times the gain 10^(L/20): pixels for a sample of 1. The level stays
// the same from column to column but while the gain settles, so the exponential is made only
// when it changes; a repeated level gives the very value made for it before.
class LevelScale {
public:
    explicit LevelScale(const Redraw& r) : r_(r) {}

    double Of(double level) {
        if (r_.signal == smOff) {
            return r_.halfHeight * 0.0;
        }
        if (!(level == level_)) {  // a NaN level is made anew each time, as it would be
            level_ = level;
            // From about 153 dB the amplitude leaves the 32-bit range and is saturated; above
            // about 6165 dB the gain is +inf.
            scale_ = r_.halfHeight * std::exp(kLn10 * level / 20);
        }
        return scale_;
    }

private:
    const Redraw& r_;
    double level_ = std::numeric_limits<double>::quiet_NaN();
    double scale_ = 0.0;
};

// The screen row of a point: the sample at the scale of its level, the peak clipper's cut, the
// sensitivity, and the noise drawn for it where the noise reaches the screen (kNoise is the
// redraw's r.noiseAdded).
template <bool kNoise>
std::int32_t PointRow(const Redraw& r, double scale, double sample, NoiseGenerator& noise) {
    double amplitude = scale * sample * 0.5;
    if (std::isnan(amplitude)) {
        amplitude = 0.0;  // an infinite gain times a zero sample or a zero height
    }
    std::int32_t A = Round32(amplitude);
    // Magnitudes in 64 bits: the saturated -2^31 has none in 32.
    if (r.clips && std::abs(std::int64_t{A}) > r.clipMagnitude) {
        A = ((A > 0) - (A < 0)) * r.clip;  // the sign of A (SignOf) times the cut
    }
    std::int32_t y = Round32(r.voltsPerDiv.Of(A * 0.775));
    if constexpr (kNoise) {
        const double drawn = noise.Next();
        y = Saturate32(std::int64_t{y} +
                       Round32(r.voltsPerDiv.Of(drawn * r.noiseSpan - r.noiseHalf)));
    }
    return Saturate32(r.middleRow - y);
}

// The points of a redraw with at least one column. The columns go in blocks through two passes:
// the samples, then the envelope, the rows and the points in column order. The sines of a block
// are then independent calls that the processor overlaps. Made for each combination of the
// radio pulse and the noise, the settings that add most steps to a column, so that a column
// tests neither.
template <bool kPulse, bool kNoise>
void DrawPoints(const Redraw& r, Envelope& envelope, BenchState& state, NoiseGenerator& noise,
                const TraceSink& sink) {
    LevelScale scale(r);
    constexpr std::int64_t kBlock = 32;
    double samples[kBlock];  // s, halved in the pulse's low phase by the envelope's step

    for (std::int64_t first = 1; first <= r.columns; first += kBlock) {
        const std::int64_t n = std::min(kBlock, r.columns - first + 1);
        for (std::int64_t j = 0; j < n; ++j) {
            samples[j] = Sample(r, first + j);
        }
        for (std::int64_t j = 0; j < n; ++j) {
            const double level = envelope.Step<kPulse>(first + j, samples[j]);
            const std::int32_t row = PointRow<kNoise>(r, scale.Of(level), samples[j], noise);
            state.EnvelopeOffset = envelope.offset();
            if constexpr (kPulse) {
                state.EnvelopeTarget = envelope.target();  // changed only by the radio pulse
            }
            sink(static_cast<std::int32_t>(first + j), row);
        }
    }
}

}  // namespace

std::int8_t SignOf(double x) {
    // NaN, neither above nor below zero, gives 0.
    return static_cast<std::int8_t>((x > 0) - (x < 0));
}

void SynthesizeTrace(BenchState& state, NoiseGenerator& noise, std::int32_t W, std::int32_t H,
                     const TraceSink& sink) {
    const Redraw r(state, W, H);
    Envelope envelope(r, state.EnvelopeTarget);
    state.EnvelopeOffset = envelope.offset();
    if (r.columns <= 0) {
        return;
    }
    using Points =
        void (*)(const Redraw&, Envelope&, BenchState&, NoiseGenerator&, const TraceSink&);
    constexpr Points kPoints[2][2] = {{DrawPoints<false, false>, DrawPoints<false, true>},
                                      {DrawPoints<true, false>, DrawPoints<true, true>}};
    kPoints[r.pulse][r.noiseAdded](r, envelope, state, noise, sink);
}

}  // namespace vetrel::model
