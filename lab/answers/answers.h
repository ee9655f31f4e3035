// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "lab/measurements/settings.h"

namespace vetrel::lab {

// The exercise's answers as data: what a student reads off the bench for each item and what the
// student computes from it, each value with its unit, the digits a student writes and the
// tolerance a careful reading stays within. The answer key lays these out; a check of a
// student's sheet compares with them and recomputes the derived quantities with the same rules
// (the functions below), from the student's own numbers.

enum class Unit {
    Decibel,      // дБ
    Volt,         // В
    Hertz,        // Гц
    Millisecond,  // мс
    Division,     // дел, of the oscilloscope's graticule
    Ratio,        // a pure number (the ratios of decibel ranges)
};
QString UnitText(Unit unit);  // "дБ", "В", "Гц", "мс", "дел", ""

// One value: the model's, exact, and what a student's value is compared against.
struct Quantity {
    double value = 0;
    Unit unit = Unit::Ratio;
    int decimals = 0;      // digits after the point as a student writes it
    double tolerance = 0;  // ± in the unit: a student's value within it is right

    // The value rounded to `decimals`, trailing zeros dropped, QLocale()'s decimal separator
    // (as the readouts write it): 0.2768 ms with 2 decimals is "0.28".
    QString Text() const;
    QString ToleranceText() const;  // the tolerance likewise, at least one significant digit
    bool Accepts(double student) const;
};

// The exercise's generator frequency for every item, Hz.
constexpr std::int32_t kExerciseFrequency = 8000;

// ---- Items 2.1, 3.1 and 3.2: amplitude characteristics ----

// One row of a characteristic: the generator's level as set, the two readouts.
struct CharacteristicPoint {
    std::int32_t input;  // dB, the generator's level (set, so exact)
    Quantity output;     // dB, the level readout: 2 decimals, ± half a digit
    Quantity voltage;    // V, the voltage readout: 4 decimals, ± half a digit
};

struct CharacteristicAnswer {
    BenchSettings settings;  // device, sine at 8000 Hz, threshold, noise; the level varies
    std::vector<CharacteristicPoint> points;  // in the order the levels are set
};

// A characteristic's row as a student's sheet gives it, for the rules below.
struct LevelRow {
    std::int32_t input;  // dB
    double output;       // dB
    double voltage;      // V
};
std::vector<LevelRow> Rows(const CharacteristicAnswer& characteristic);

// The limiter's (and the peak clipper's) parameters. The knee is the highest input level at
// which the output, as the readout shows it to 0.01 dB, still equals the input; Uвых.ном. is the
// output voltage there; D is the input range from the knee to the top of the measurement and d
// the output band over D.
struct LimitingParameters {
    bool limits = false;            // the output falls below the input somewhere in the rows
    bool limitsEverywhere = false;  // ... already at the lowest level: the knee is taken there
    std::int32_t knee = 0;          // dB, the knee's input level
    Quantity nominalLevel;          // dB, the output at the knee
    Quantity nominalVoltage;        // V, Uвых.ном.
    Quantity inputRange;            // D, dB
    Quantity outputBand;            // d, dB
    std::optional<Quantity> ratio;  // D / d; none when d is 0 (the peak clipper)
};
// Rows in the order of rising input. Meaningful when `limits`.
LimitingParameters LimitingRule(const std::vector<LevelRow>& rows);

// The compressor's and the expander's ranges: Dвх = the input range of the rows (first minus
// last), the output range (dc or dp) likewise, and the ratio: Kсж = Dвх / dc, Kр = dp / Dвх.
struct RangeParameters {
    Quantity inputRange;   // Dвх, dB
    Quantity outputRange;  // dc or dp, dB
    Quantity ratio;        // Kсж or Kр
};
RangeParameters CompressionRule(const std::vector<LevelRow>& rows);
RangeParameters ExpansionRule(const std::vector<LevelRow>& rows);

// ---- Item 3.3: the radio pulse and the limiter's times ----

// The fill frequency from the periods a student counts in one division, and the duration of
// the pulse (its full-amplitude phase) from the divisions it spans, at a time base.
Quantity FillFrequencyRule(double periodsPerDiv, double timePerDiv);  // Hz
Quantity DurationRule(double divisions, double timePerDiv,
                      double fillFrequency = kExerciseFrequency);  // ms

// What one time base gives for the limiter's attack and recovery, read on the screen as it
// stands after a few redraws (a student reads the steady picture).
struct TimeBaseReading {
    int position = 0;       // 1..5, the time base's track bar position
    double timePerDiv = 0;  // ms per division
    bool serves = false;    // both times can be read here
    // The model's times at this time base, where its screen shows the step (0.1 ms per
    // division shows no step down); to 0.01 ms, ± one spacing of the sine's peaks plus one
    // column of the screen.
    std::optional<Quantity> attack;    // ms
    std::optional<Quantity> recovery;  // ms
    // What the steady picture seems to show where its start is no true step (0.1 ms per
    // division: it starts 6 dB over the target from a high phase, not from a settled low one).
    std::optional<double> steadyAttack;  // ms
    double peakSpacing = 0;  // ms, the fill's half period: the envelope shows at its peaks
    double peakError = 0;    // dB, how far below the envelope a drawn peak may lie here
    // What a student meets here when the time base does not serve (empty when it does), e.g.
    // that the steady picture shows no settled low phase before its step up.
    QString note;
};

struct PulseAnswers {
    BenchSettings pulse;     // no regulator, the radio pulse at 0 dB, 0.5 ms per division
    BenchSettings limiter;   // the limiter, 10 dB over its threshold
    BenchSettings clipper;   // the peak clipper, 3 dB over its threshold
    double margin = 1.0;     // dB, the band around the steady value that ends attack and recovery
    Quantity periodsPerDiv;  // fill periods in one division at the pulse's time base
    Quantity fillFrequency;  // Hz
    Quantity durationDivs;   // divisions the full-amplitude phase spans
    Quantity duration;       // ms
    Quantity repetition;     // ms, the pulse's period
    bool settles = false;    // the limiter regulates (its level above its threshold)
    // The limiter's attack and recovery at the key's time base (0.5 ms per division): to 0.01
    // ms, ± one spacing of the sine's peaks plus one column of the screen.
    std::optional<Quantity> attack;
    std::optional<Quantity> recovery;
    std::vector<TimeBaseReading> timeBases;  // the five time bases, in their order
};

// ---- Item 3.4: the compander system's gain ----

struct SnrAnswers {
    std::int32_t level = 0;  // dB, the generator's level for the wanted signal
    // The four voltage readouts (4 decimals, ± half a digit). Uс is read at the generator's
    // output: the device set to "Отключено" (no regulator), the noise generator off.
    Quantity noiseWithout;     // Uш, V: no regulator, generator off, noise on
    Quantity noiseWith;        // Uш.к, V: the compander, generator off, noise on
    Quantity signalGenerator;  // Uс, V
    Quantity signalCompander;  // Uс.к, V: the compander, noise off
    Quantity ratioWithout;     // ψ = 20 lg(Uс / Uш), dB
    Quantity ratioWith;        // ψк = 20 lg(Uс.к / Uш.к), dB
    Quantity gain;             // В = ψк − ψ, dB
};
// ψ, ψк and the gain from four voltages, with tolerances carried over from theirs.
struct SnrParameters {
    Quantity ratioWithout;
    Quantity ratioWith;
    Quantity gain;
};
SnrParameters SnrRule(double noiseWithout, double noiseWith, double signalGenerator,
                      double signalCompander);

// ---- All of them ----

struct Answers {
    std::int32_t threshold = 0;  // dB, the regulators' threshold
    // 2.1 / 3.1: -20 to +20 dB; 3.2: the compressor and the compander from 0 to -40 dB, the
    // expander from 0 to -20 dB; 1 dB steps.
    CharacteristicAnswer limiter;
    CharacteristicAnswer clipper;
    CharacteristicAnswer compressor;
    CharacteristicAnswer expander;
    CharacteristicAnswer compander;       // noise generator off
    CharacteristicAnswer companderNoise;  // noise generator on
    LimitingParameters limiting;          // of the limiter
    LimitingParameters clipping;          // of the peak clipper
    RangeParameters compression;
    RangeParameters expansion;
    PulseAnswers pulse;
    SnrAnswers snr;
};

// The answers for a threshold (-40..40 dB), measured on the model as a student measures.
Answers ComputeAnswers(std::int32_t threshold);

// The pieces, for a command that needs one item only.
CharacteristicAnswer AnswerCharacteristic(model::DeviceKind device, bool noise,
                                          std::int32_t threshold);
PulseAnswers AnswerPulse(std::int32_t threshold);
SnrAnswers AnswerSnr(std::int32_t level);

}  // namespace vetrel::lab
