// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vetrel::screen {

// The level readout: the level rounded to 0.01 dB, or "-inf" at or below -200 dB.
QString LevelReadout(double outputLevel);

// The voltage readout: the voltage rounded to 0.0001 V. Rounding goes through a signed 64-bit
// integer, which holds voltages up to about 9.2e14 V; beyond that (a level typed past the
// generator's range) the voltage is shown unrounded, which at that size loses nothing readable.
QString VoltageReadout(double outputVoltage);

}  // namespace vetrel::screen
