// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/readouts.h"

#include <cmath>
#include <cstdint>

#include "platform/number_text.h"

namespace vetrel::screen {

namespace {

// 2^63: the first value a signed 64-bit integer cannot hold.
constexpr double kInt64Limit = 9223372036854775808.0;

// Nearest integer, an exact half to the even neighbour, through a signed 64-bit integer.
// The caller keeps |x| below 2^63.
std::int64_t RoundToInt64(double x) {
    return static_cast<std::int64_t>(std::nearbyint(x));
}

}  // namespace

QString LevelReadout(double outputLevel) {
    if (outputLevel > -200.0) {
        return platform::FloatToStr(static_cast<double>(RoundToInt64(outputLevel * 100.0)) / 100.0);
    }
    return QStringLiteral("-inf");
}

QString VoltageReadout(double outputVoltage) {
    const double scaled = outputVoltage * 10000.0;
    if (std::fabs(scaled) < kInt64Limit) {
        return platform::FloatToStr(static_cast<double>(RoundToInt64(scaled)) / 10000.0);
    }
    return platform::FloatToStr(outputVoltage);
}

}  // namespace vetrel::screen
