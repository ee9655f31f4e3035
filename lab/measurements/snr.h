// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

namespace vetrel::lab {

// The gain of the compander system in signal-to-noise ratio, measured on the bench as the
// exercise asks: the noise voltages at the output with the generator off and the noise
// generator on, with the compander and without a regulator; the wanted signal's voltages at the
// generator's output (the plain channel) and at the compander system's output with the noise
// generator off; the two ratios and their difference.
struct SnrMeasurement {
    std::int32_t level;      // dB, the generator's level for the wanted signal
    double noiseWithout;     // V, the plain channel
    double noiseWith;        // V, the compander
    double signalGenerator;  // V
    double signalCompander;  // V
    double ratioWithout;     // dB, 20 lg(signalGenerator / noiseWithout)
    double ratioWith;        // dB, 20 lg(signalCompander / noiseWith)
    double gain;             // dB, ratioWith - ratioWithout
};

SnrMeasurement MeasureSnr(std::int32_t level);
QString SnrReport(const SnrMeasurement& m);

}  // namespace vetrel::lab
