// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

#include "lab/measurements/characteristic.h"
#include "lab/measurements/scope.h"
#include "lab/measurements/snr.h"
#include "lab/measurements/timing.h"

namespace vetrel::lab {

// The exercise's answer key: the four measurements of the instructions done on the bench with
// the settings each item names, the quantities read off the way a student reads them, and the
// definitions used.
struct ReportSettings {
    std::int32_t threshold = 0;  // dB, the regulators' threshold (the panel's start value)
    QString group;               // the title block; an empty field is left as a line to fill
    QString student;
};

// Item 3.1: the limiter's amplitude characteristic at 8000 Hz, -20 to +20 dB in 1 dB steps.
// The knee is the highest level whose output equals the input (as the readout shows it);
// Uвых.ном. is the output there; D is the input range from the knee to the top of the
// measurement and d the band the output stays within over D.
struct LimiterAnswer {
    Characteristic characteristic;
    bool limits = false;            // the limiter acts somewhere in the range
    bool limitsEverywhere = false;  // ... already at the range's lowest level
    std::int32_t knee = 0;          // dB, input level of the knee
    double nominalLevel = 0;        // dB, the output at the knee
    double nominalVoltage = 0;      // V
    double inputRange = 0;          // D, dB
    double outputBand = 0;          // d, dB
};

// Item 3.2: the compressor from 0 to -40 dB and the expander from 0 to -20 dB. dc and dp are
// the output ranges for those input ranges; the ratios are input range / dc and dp / input
// range.
struct CompanderAnswer {
    Characteristic compressor;
    Characteristic expander;
    double compressorInputRange = 0;  // dB
    double expanderInputRange = 0;    // dB
    double dc = 0;                    // dB
    double dp = 0;                    // dB
    double compressionRatio = 0;
    double expansionRatio = 0;
};

// Item 3.3: the oscillograms of the radio pulse alone and of the responses of the inertial
// limiter and of the peak clipper, each after two redraws; the pulse's fill frequency and
// duration; the limiter's attack and recovery times.
struct PulseAnswer {
    BenchSettings pulseSettings;
    BenchSettings limiterSettings;
    BenchSettings clipperSettings;
    ScopeShot pulse;
    ScopeShot limiter;
    ScopeShot clipper;
    double fillFrequency = 0;  // Hz
    double periodsPerDiv = 0;  // fill periods in one division of the time base
    double duration = 0;       // ms, the full-amplitude phase
    double durationDivs = 0;   // divisions of the time base
    double repetition = 0;     // ms, the pulse's period
    DeviceTiming timing;
    double margin = 1.0;  // dB
};

struct Report {
    ReportSettings settings;
    LimiterAnswer limiter;
    CompanderAnswer compander;
    PulseAnswer pulse;
    SnrMeasurement snr;
};

constexpr int kReportRedraws = 2;

Report BuildReport(const ReportSettings& settings);

// The key as an HTML page with its pictures embedded, and as a PDF of A4 pages laid out from
// the same page. Both need a QGuiApplication.
QByteArray ReportHtml(const Report& report);
QByteArray ReportPdf(const Report& report);

}  // namespace vetrel::lab
