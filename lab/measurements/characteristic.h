// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "lab/measurements/settings.h"

namespace vetrel::lab {

// One step of an amplitude characteristic: the generator's level as set on the panel and what
// a tick makes of it.
struct CharacteristicRow {
    std::int32_t generatorLevel;  // dB, as set (SpinEdit2)
    std::int32_t inputLevel;      // dB, InputLevel: -1000 while the generator is off
    double outputLevel;           // dB
    double outputLevelLow;        // dB, the radio pulse's -6 dB phase
    double outputVoltage;         // V
};

struct Characteristic {
    BenchSettings settings;  // device, signal, noise and threshold; the level varies
    std::vector<CharacteristicRow> rows;
};

// The exercise's range of generator levels for a device, in the order the levels are set:
// the limiter and the peak clipper from -20 up to +20 dB, the compressor, the compander and
// the plain channel from 0 down to -40 dB, the expander from 0 down to -20 dB.
struct LevelRange {
    std::int32_t from;
    std::int32_t to;
};
LevelRange DefaultRange(model::DeviceKind device);

// The generator's levels from `from` toward `to` in steps of `step` dB (step > 0), `to`
// included when a step lands on it.
std::vector<std::int32_t> LevelSweep(std::int32_t from, std::int32_t to, std::int32_t step);

// Each level set on a bench started up with `settings`, one tick each (the levels do not
// depend on the history, so each row starts afresh).
Characteristic BuildCharacteristic(const BenchSettings& settings,
                                   const std::vector<std::int32_t>& levels);

// A line naming the device, its threshold where it has one, the signal and the noise
// generator, for the table's and the plot's title.
QString CharacteristicTitle(const BenchSettings& settings);

// The four columns as the panel's readouts round them: levels to 0.01 dB ("-inf" at or below
// -200 dB), the voltage to 0.0001 V; the decimal separator of QLocale().
QStringList CharacteristicHeader();
QStringList CharacteristicFields(const CharacteristicRow& row);

QString CharacteristicTable(const Characteristic& characteristic);   // text, lines end in \n
QByteArray CharacteristicCsv(const Characteristic& characteristic);  // RFC 4180, with header

}  // namespace vetrel::lab
