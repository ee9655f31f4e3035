// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

#include "lab/measurements/settings.h"
#include "model/bench_state.h"

namespace vetrel::lab {

// Parsers of option values. Each throws UsageError naming the option, the value given and
// the range allowed. Whole numbers: an optional sign and digits. Reals: a point or a comma.
model::DeviceKind ParseDevice(const QString& option, const QString& value);
model::SignalMode ParseSignal(const QString& option, const QString& value);
bool ParseOnOff(const QString& option, const QString& value);
// A whole number in [lowest, highest]; `what` names the quantity with its unit, for example
// "уровень генератора, дБ".
std::int32_t ParseWhole(const QString& option, const QString& value, std::int32_t lowest,
                        std::int32_t highest, const QString& what);
double ParseReal(const QString& option, const QString& value, double lowest, double highest,
                 const QString& what);
// The time base in ms per division (0.1, 0.25, 0.5, 1.0, 1.5), as the track bar's position.
int ParseTimeBase(const QString& option, const QString& value);
// The sensitivity in V per division (0.5, 1.0, 2.0), as the track bar's position.
int ParseSensitivity(const QString& option, const QString& value);

}  // namespace vetrel::lab
