// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/answers/answers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "lab/measurements/characteristic.h"
#include "lab/measurements/scope.h"
#include "lab/measurements/snr.h"
#include "lab/measurements/timing.h"
#include "model/bench_state.h"
#include "platform/number_text.h"

namespace vetrel::lab {

namespace {

// The readouts' digits: the level to 0.01 dB, the voltage to 0.0001 V.
constexpr int kLevelDecimals = 2;
constexpr int kVoltageDecimals = 4;
// dB per unit of relative change: d(20 lg x) = 20 / ln 10 * dx / x.
constexpr double kDbPerRelative = 20.0 / std::numbers::ln10;
// The screen's columns per division, as the trace's synthesis takes them.
constexpr double kColumnsPerDiv = (kScreenWidth - 2) / 6.0;
// The redraws after which a student reads the screen: the first begins from the envelope
// start-up leaves, the second from a settled one; later redraws repeat the second.
constexpr int kSteadyRedraws = 2;

double HalfDigit(int decimals) {
    return 0.5 * std::pow(10.0, -decimals);
}

// A value a student writes with `decimals` digits after a computation or a reading that is
// itself good to `reading`: both add up.
Quantity Make(double value, Unit unit, int decimals, double reading) {
    return {value, unit, decimals, reading + HalfDigit(decimals)};
}

// A readout copied as the panel shows it: right to half its last digit.
Quantity Readout(double value, Unit unit, int decimals) {
    return {value, unit, decimals, HalfDigit(decimals)};
}

QString Rounded(double value, int decimals) {
    const double step = std::pow(10.0, decimals);
    const double rounded = std::nearbyint(value * step) / step;
    return platform::FloatToStr(rounded == 0 ? 0.0 : rounded);  // no "-0"
}

double ColumnTime(double timePerDiv) {
    return timePerDiv / kColumnsPerDiv;
}

double PeakSpacing(double fillFrequency) {
    return 1000.0 / (2.0 * fillFrequency);  // ms: a peak each half period, either phase
}

// A time read off the envelope: where the sine's peaks show it, to one spacing of the peaks;
// the model's own figure is good to one column.
Quantity ScreenTime(double ms, double timePerDiv, double fillFrequency) {
    return Make(ms, Unit::Millisecond, 2, PeakSpacing(fillFrequency) + ColumnTime(timePerDiv));
}

BenchSettings Exercise(model::DeviceKind device, model::SignalMode signal, std::int32_t threshold) {
    BenchSettings s;
    s.device = device;
    s.signal = signal;
    s.threshold = threshold;
    s.frequency = kExerciseFrequency;
    return s;
}

// The finest sensitivity at which the whole trace stays on the screen, as a student sets it.
int SensitivityFor(BenchSettings settings) {
    for (int position = 1; position < 3; ++position) {
        settings.sensitivityPosition = position;
        const ScopeShot shot = RunScope(settings, kSteadyRedraws);
        const bool fits =
            std::all_of(shot.points.begin(), shot.points.end(),
                        [](const TracePoint& p) { return p.row >= 0 && p.row < kScreenHeight; });
        if (fits) {
            return position;
        }
    }
    return 3;
}

const LevelRow& Lowest(const std::vector<LevelRow>& rows) {
    return *std::min_element(rows.begin(), rows.end(), [](const LevelRow& a, const LevelRow& b) {
        return a.input < b.input;
    });
}

const LevelRow& Highest(const std::vector<LevelRow>& rows) {
    return *std::max_element(rows.begin(), rows.end(), [](const LevelRow& a, const LevelRow& b) {
        return a.input < b.input;
    });
}

RangeParameters RangeRule(const std::vector<LevelRow>& rows, bool expands) {
    RangeParameters p;
    if (rows.empty()) {
        return p;
    }
    const LevelRow& top = Highest(rows);
    const LevelRow& bottom = Lowest(rows);
    const double input = double(top.input) - double(bottom.input);
    const double output = top.output - bottom.output;
    // The output range is a difference of two level readouts.
    const double outputReading = 2 * HalfDigit(kLevelDecimals);
    p.inputRange = Make(input, Unit::Decibel, 0, 0);
    p.outputRange = Make(output, Unit::Decibel, kLevelDecimals, outputReading);
    const double ratio = expands ? output / input : input / output;
    p.ratio = Make(ratio, Unit::Ratio, 2, std::fabs(ratio) * outputReading / std::fabs(output));
    return p;
}

// The limiter's times as the screen shows them at `position`, and what a student meets there.
TimeBaseReading ReadAtTimeBase(const BenchSettings& limiter, int position, double margin) {
    BenchSettings at = limiter;
    at.timeBasePosition = position;
    TimeBaseReading r;
    r.position = position;
    r.timePerDiv = model::TimeBaseTable[position];
    r.peakSpacing = PeakSpacing(at.frequency);
    // A column's sample lies at most half a column from a peak: 2 pi f (column / 2) off its
    // phase, so the drawn peak is cos of that below the envelope.
    const double phase = std::numbers::pi * at.frequency * ColumnTime(r.timePerDiv) / 1000.0;
    r.peakError = -20.0 * std::log10(std::cos(phase));

    const DeviceTiming timing = MeasureTiming(model::dkLimiter, at, margin);
    if (timing.attack) {
        r.attack = ScreenTime(timing.attack->duration, r.timePerDiv, at.frequency);
    }
    if (timing.recovery) {
        r.recovery = ScreenTime(timing.recovery->duration, r.timePerDiv, at.frequency);
    }
    if (!timing.settles) {
        r.note = QStringLiteral("ограничитель не регулирует: уровень не выше порога");
        return r;
    }
    if (!timing.attack) {
        // The screen is shorter than a phase: it shows the start of a high phase only, which
        // follows the high phase of the redraw before it, not a settled low one. The first
        // redraw after a change from a settled low phase is the true step.
        model::BenchState bench = StartBench(at);
        for (int i = 0; i < kSteadyRedraws; ++i) {
            ReadPanel(bench, at);
            MeasureSteps(bench, margin);
        }
        ReadPanel(bench, at);
        model::BenchState fresh = bench;
        const std::vector<StepTiming> steady = MeasureSteps(bench, margin, true);
        if (!steady.empty() && steady.front().up && steady.front().reached > 0) {
            r.steadyAttack = steady.front().duration;
        }
        fresh.EnvelopeTarget = fresh.OutputLevelLow;
        const std::vector<StepTiming> first = MeasureSteps(fresh, margin);
        if (!first.empty() && first.front().up && first.front().reached > 0) {
            r.attack = ScreenTime(first.front().duration, r.timePerDiv, at.frequency);
        }
        r.note = QStringLiteral(
                     "экран короче фазы радиоимпульса: скачка вниз нет, а установившаяся "
                     "картина начинается после фазы полной амплитуды, на 6 дБ выше нового "
                     "уровня, и даёт время срабатывания ") +
                 (r.steadyAttack ? Rounded(*r.steadyAttack, 2) + QStringLiteral(" мс")
                                 : QStringLiteral("не то")) +
                 QStringLiteral(" вместо ") +
                 (r.attack ? r.attack->Text() + QStringLiteral(" мс") : QStringLiteral("верного")) +
                 QStringLiteral("; верно только первое обновление экрана после переключения");
        return r;
    }
    if (r.peakError >= margin) {
        r.note = QStringLiteral("вершины синуса рисуются через ") +
                 Rounded(r.peakSpacing / ColumnTime(r.timePerDiv), 1) +
                 QStringLiteral(" столбца и оказываются до ") + Rounded(r.peakError, 1) +
                 QStringLiteral(" дБ ниже огибающей — больше допуска ") +
                 platform::FloatToStr(margin) +
                 QStringLiteral(" дБ: высота вершин скачет от периода к периоду");
        return r;
    }
    r.serves = r.recovery.has_value();
    return r;
}

}  // namespace

QString UnitText(Unit unit) {
    switch (unit) {
        case Unit::Decibel:
            return QStringLiteral("дБ");
        case Unit::Volt:
            return QStringLiteral("В");
        case Unit::Hertz:
            return QStringLiteral("Гц");
        case Unit::Millisecond:
            return QStringLiteral("мс");
        case Unit::Division:
            return QStringLiteral("дел");
        case Unit::Ratio:
            return QString();
    }
    return QString();
}

QString Quantity::Text() const {
    return Rounded(value, decimals);
}

QString Quantity::ToleranceText() const {
    // Rounded to the value's digits, but never to nothing.
    int digits = decimals;
    while (digits < 12 && std::nearbyint(tolerance * std::pow(10.0, digits)) == 0) {
        ++digits;
    }
    return Rounded(tolerance, digits);
}

bool Quantity::Accepts(double student) const {
    // A hair over the tolerance for the binary fractions of both sides.
    return std::isfinite(student) && std::fabs(student - value) <= tolerance * (1 + 1e-9) + 1e-12;
}

std::vector<LevelRow> Rows(const CharacteristicAnswer& characteristic) {
    std::vector<LevelRow> rows;
    rows.reserve(characteristic.points.size());
    for (const CharacteristicPoint& p : characteristic.points) {
        rows.push_back({p.input, p.output.value, p.voltage.value});
    }
    return rows;
}

LimitingParameters LimitingRule(const std::vector<LevelRow>& unordered) {
    LimitingParameters p;
    if (unordered.empty()) {
        return p;
    }
    std::vector<LevelRow> rows = unordered;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LevelRow& a, const LevelRow& b) { return a.input < b.input; });
    // Compared as the readout shows the level, to 0.01 dB.
    const double step = std::pow(10.0, kLevelDecimals);
    auto limited = [step](const LevelRow& r) {
        return std::nearbyint(r.output * step) < std::nearbyint(r.input * step);
    };
    const auto first = std::find_if(rows.begin(), rows.end(), limited);
    p.limits = first != rows.end();
    if (!p.limits) {
        return p;
    }
    p.limitsEverywhere = first == rows.begin();
    const LevelRow& knee = p.limitsEverywhere ? *first : *(first - 1);
    const LevelRow& top = rows.back();
    p.knee = knee.input;
    p.nominalLevel = Readout(knee.output, Unit::Decibel, kLevelDecimals);
    p.nominalVoltage = Readout(knee.voltage, Unit::Volt, kVoltageDecimals);
    const double inputRange = double(top.input) - double(knee.input);
    const double band = top.output - knee.output;
    const double bandReading = 2 * HalfDigit(kLevelDecimals);
    p.inputRange = Make(inputRange, Unit::Decibel, 0, 0);
    p.outputBand = Make(band, Unit::Decibel, kLevelDecimals, bandReading);
    // Read as the readouts show them: a band of 0.00 dB is no band to divide by.
    if (std::nearbyint(band * step) != 0) {
        const double ratio = inputRange / band;
        p.ratio = Make(ratio, Unit::Ratio, 2, std::fabs(ratio) * bandReading / std::fabs(band));
    }
    return p;
}

RangeParameters CompressionRule(const std::vector<LevelRow>& rows) {
    return RangeRule(rows, false);
}

RangeParameters ExpansionRule(const std::vector<LevelRow>& rows) {
    return RangeRule(rows, true);
}

Quantity FillFrequencyRule(double periodsPerDiv, double timePerDiv) {
    // Periods are counted over the screen's six divisions, to half a period.
    const double perDivReading = 0.5 / 6.0;
    return Make(periodsPerDiv * 1000.0 / timePerDiv, Unit::Hertz, 0,
                perDivReading * 1000.0 / timePerDiv);
}

Quantity DurationRule(double divisions, double timePerDiv, double fillFrequency) {
    // The phase's ends show where the sine's peaks change height: to one spacing of the peaks.
    return Make(divisions * timePerDiv, Unit::Millisecond, 2, PeakSpacing(fillFrequency));
}

SnrParameters SnrRule(double noiseWithout, double noiseWith, double signalGenerator,
                      double signalCompander) {
    const double volt = HalfDigit(kVoltageDecimals);
    auto ratio = [volt](double signal, double noise) {
        return std::pair{20.0 * std::log10(signal / noise),
                         kDbPerRelative * (volt / signal + volt / noise)};
    };
    const auto [without, withoutReading] = ratio(signalGenerator, noiseWithout);
    const auto [with, withReading] = ratio(signalCompander, noiseWith);
    return {Make(without, Unit::Decibel, kLevelDecimals, withoutReading),
            Make(with, Unit::Decibel, kLevelDecimals, withReading),
            Make(with - without, Unit::Decibel, kLevelDecimals, withoutReading + withReading)};
}

CharacteristicAnswer AnswerCharacteristic(model::DeviceKind device, bool noise,
                                          std::int32_t threshold) {
    CharacteristicAnswer a;
    a.settings = Exercise(device, model::smSine, threshold);
    a.settings.noise = noise;
    const LevelRange range = DefaultRange(device);
    const Characteristic c = BuildCharacteristic(a.settings, LevelSweep(range.from, range.to, 1));
    for (const CharacteristicRow& row : c.rows) {
        a.points.push_back({row.generatorLevel,
                            Readout(row.outputLevel, Unit::Decibel, kLevelDecimals),
                            Readout(row.outputVoltage, Unit::Volt, kVoltageDecimals)});
    }
    return a;
}

PulseAnswers AnswerPulse(std::int32_t threshold) {
    PulseAnswers a;
    a.pulse = Exercise(model::dkOff, model::smRadioPulse, threshold);
    // 10 dB over the threshold the limiter's envelope settles visibly (2.5 dB of 10 left); 3 dB
    // over it the peak clipper cuts the full phase's peaks and leaves the half phase's whole, so
    // the cut shows without inertia from the step's first peak on.
    a.limiter = Exercise(model::dkLimiter, model::smRadioPulse, threshold);
    a.limiter.level = std::min(threshold + 10, kHighestLevel);
    a.clipper = Exercise(model::dkPeakClipper, model::smRadioPulse, threshold);
    a.clipper.level = std::min(threshold + 3, kHighestLevel);
    a.limiter.sensitivityPosition = SensitivityFor(a.limiter);
    a.clipper.sensitivityPosition = SensitivityFor(a.clipper);

    model::BenchState bench = StartBench(a.pulse);
    ReadPanel(bench, a.pulse);
    const double fill = bench.Frequency;
    const double timePerDiv = bench.TimePerDiv;
    const double periodsPerDiv = fill * timePerDiv / 1000.0;
    a.periodsPerDiv = Make(periodsPerDiv, Unit::Ratio, 2, 0.5 / 6.0);
    a.fillFrequency = FillFrequencyRule(periodsPerDiv, timePerDiv);
    const double duration = bench.PulsePeriod / 2;
    a.duration = DurationRule(duration / timePerDiv, timePerDiv, fill);
    a.durationDivs = Make(duration / timePerDiv, Unit::Division, 2, PeakSpacing(fill) / timePerDiv);
    a.repetition = Make(bench.PulsePeriod, Unit::Millisecond, 2, 2 * PeakSpacing(fill));

    for (int position = 1; position <= 5; ++position) {
        a.timeBases.push_back(ReadAtTimeBase(a.limiter, position, a.margin));
    }
    const TimeBaseReading& key = a.timeBases[std::size_t(a.limiter.timeBasePosition) - 1];
    const DeviceTiming timing = MeasureTiming(model::dkLimiter, a.limiter, a.margin);
    a.settles = timing.settles;
    a.attack = key.attack;
    a.recovery = key.recovery;
    return a;
}

SnrAnswers AnswerSnr(std::int32_t level) {
    const SnrMeasurement m = MeasureSnr(level);
    SnrAnswers a;
    a.level = level;
    a.noiseWithout = Readout(m.noiseWithout, Unit::Volt, kVoltageDecimals);
    a.noiseWith = Readout(m.noiseWith, Unit::Volt, kVoltageDecimals);
    a.signalGenerator = Readout(m.signalGenerator, Unit::Volt, kVoltageDecimals);
    a.signalCompander = Readout(m.signalCompander, Unit::Volt, kVoltageDecimals);
    const SnrParameters p =
        SnrRule(m.noiseWithout, m.noiseWith, m.signalGenerator, m.signalCompander);
    a.ratioWithout = p.ratioWithout;
    a.ratioWith = p.ratioWith;
    a.gain = p.gain;
    return a;
}

Answers ComputeAnswers(std::int32_t threshold) {
    Answers a;
    a.threshold = threshold;
    a.limiter = AnswerCharacteristic(model::dkLimiter, false, threshold);
    a.clipper = AnswerCharacteristic(model::dkPeakClipper, false, threshold);
    a.compressor = AnswerCharacteristic(model::dkCompressor, false, threshold);
    a.expander = AnswerCharacteristic(model::dkExpander, false, threshold);
    a.compander = AnswerCharacteristic(model::dkCompander, false, threshold);
    a.companderNoise = AnswerCharacteristic(model::dkCompander, true, threshold);
    a.limiting = LimitingRule(Rows(a.limiter));
    a.clipping = LimitingRule(Rows(a.clipper));
    a.compression = CompressionRule(Rows(a.compressor));
    a.expansion = ExpansionRule(Rows(a.expander));
    a.pulse = AnswerPulse(threshold);
    a.snr = AnswerSnr(0);
    return a;
}

}  // namespace vetrel::lab
