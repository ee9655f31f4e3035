// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/measurements/timing.h"

#include <QStringList>

#include <cmath>

#include "lab/measurements/scope.h"
#include "model/panel.h"
#include "model/trace.h"
#include "platform/number_text.h"

namespace vetrel::lab {

namespace {

struct Column {
    std::int32_t c;
    bool high;      // the pulse's full-amplitude phase
    double target;  // EnvelopeTarget
    double offset;  // EnvelopeOffset
    double level;   // the envelope: the phase's input level plus the offset
};

// A column's time in ms, as the synthesis takes it: (W - 2) / 6 columns per division.
double ColumnTime(std::int32_t c, double timePerDiv) {
    return c * timePerDiv / ((kScreenWidth - 2) / 6.0);
}

QString Ms(double value) {
    return platform::FloatToStr(std::nearbyint(value * 10000.0) / 10000.0);
}

QString Db(double value) {
    return platform::FloatToStr(std::nearbyint(value * 100.0) / 100.0);
}

// Lines of at most `width` characters, broken between words.
QString Wrapped(const QString& text, int width) {
    QString out, line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            out += line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty()) {
        out += line + QLatin1Char('\n');
    }
    return out;
}

QString StepLine(const QString& name, const std::optional<StepTiming>& step, bool up) {
    QString line = QStringLiteral("  ") + name + QStringLiteral(": ");
    if (!step) {
        return line + QStringLiteral("не определено — на экране нет скачка ") +
               (up ? QStringLiteral("вверх") : QStringLiteral("вниз")) +
               QStringLiteral(", после которого огибающая входит в допуск до следующего скачка\n");
    }
    return line + Ms(step->duration) + QStringLiteral(" мс (скачок ") +
           (up ? QStringLiteral("вверх") : QStringLiteral("вниз")) + QStringLiteral(" при ") +
           Ms(step->stepTime) + QStringLiteral(" мс, столбец ") + QString::number(step->column) +
           QStringLiteral(", огибающая ") + Db(step->firstLevel) +
           QStringLiteral(" дБ; в допуске со столбца ") + QString::number(step->reached) +
           QStringLiteral(", ") + Ms(step->reachedTime) + QStringLiteral(" мс)\n");
}

}  // namespace

namespace {

// One redraw of the screen on `bench`, column by column.
std::vector<Column> Redraw(model::BenchState& bench) {
    std::vector<Column> columns;
    columns.reserve(kScreenWidth);
    model::NoiseGenerator unused;  // the regulators draw no noise
    model::SynthesizeTrace(
        bench, unused, kScreenWidth, kScreenHeight, [&](std::int32_t c, std::int32_t /*row*/) {
            // The two steady values differ for every regulator that
            // settles (by 1.5 dB or 24 dB), so the target tells the phase.
            const bool high = bench.EnvelopeTarget == bench.OutputLevel;
            const double input = high ? bench.InputLevel : bench.InputLevel - 6;
            columns.push_back({c, high, bench.EnvelopeTarget, bench.EnvelopeOffset,
                               input + bench.EnvelopeOffset});
        });
    return columns;
}

std::vector<StepTiming> Steps(const std::vector<Column>& columns, const model::BenchState& bench,
                              double inherited, double margin, bool countStart = false) {
    std::vector<StepTiming> steps;
    const double halfPeriod = bench.PulsePeriod / 2;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const bool before = i == 0 ? false : columns[i - 1].high;
        if (columns[i].high == before) {
            continue;
        }
        if (i == 0 && inherited != bench.OutputLevelLow && !countStart) {
            continue;  // the redraw's start follows no settled low phase
        }
        StepTiming step{};
        step.up = columns[i].high;
        step.column = columns[i].c;
        // The phase boundary lies less than one column before the step's column.
        const double t = ColumnTime(step.column, bench.TimePerDiv);
        step.stepTime = halfPeriod * std::nearbyint(t / halfPeriod);
        step.target = columns[i].target;
        step.firstLevel = columns[i].level;
        for (std::size_t j = i; j < columns.size() && columns[j].high == columns[i].high; ++j) {
            if (std::fabs(columns[j].level - step.target) <= margin) {
                step.reached = columns[j].c;
                step.reachedTime = ColumnTime(step.reached, bench.TimePerDiv);
                step.duration = step.reachedTime - step.stepTime;
                break;
            }
        }
        steps.push_back(step);
    }
    return steps;
}

}  // namespace

std::vector<StepTiming> MeasureSteps(model::BenchState& bench, double margin, bool countStart) {
    const double inherited = bench.EnvelopeTarget;
    const std::vector<Column> columns = Redraw(bench);
    return Steps(columns, bench, inherited, margin, countStart);
}

DeviceTiming MeasureTiming(model::DeviceKind device, const BenchSettings& settings, double margin) {
    BenchSettings at = settings;
    at.device = device;
    at.signal = model::smRadioPulse;
    model::BenchState bench = StartBench(at);
    ReadPanel(bench, at);
    Redraw(bench);
    ReadPanel(bench, at);

    DeviceTiming timing{device, bench.OutputLevel, bench.OutputLevelLow, false, {}, {}};
    const double inherited = bench.EnvelopeTarget;
    const std::vector<Column> columns = Redraw(bench);
    // A regulator that settles moves its offset at every step of the pulse; one that does not
    // (the limiter at or below its threshold) keeps the offset of the redraw's start.
    for (std::size_t i = 1; i < columns.size(); ++i) {
        timing.settles = timing.settles || columns[i].offset != columns[i - 1].offset;
    }
    if (!timing.settles) {
        return timing;
    }
    for (const StepTiming& step : Steps(columns, bench, inherited, margin)) {
        if (step.reached == 0) {
            continue;
        }
        std::optional<StepTiming>& slot = step.up ? timing.attack : timing.recovery;
        if (!slot) {
            slot = step;
        }
    }
    return timing;
}

QString TimingDefinition(double margin, double timePerDiv) {
    const QString m = platform::FloatToStr(margin);
    return Wrapped(
        QStringLiteral("Определение. Время срабатывания — время от скачка уровня на входе вверх на "
                       "6 дБ (начало фазы полной амплитуды радиоимпульса) до момента, когда "
                       "уровень огибающей на выходе впервые отличается от своего нового "
                       "установившегося значения не более чем на ") +
            m +
            QStringLiteral(" дБ. Время восстановления — то же после скачка вниз на 6 дБ (начало "
                           "фазы половинной амплитуды). Это обычное для компандеров определение "
                           "(от скачка на входе до входа огибающей в допуск около нового "
                           "установившегося значения), применённое к скачкам радиоимпульса стенда "
                           "на 6 дБ. Огибающая — уровень, по которому стенд рисует осциллограмму; "
                           "время отсчитывается от границы фаз радиоимпульса до столбца экрана, в "
                           "котором огибающая впервые в допуске, с точностью до столбца (") +
            Ms(ColumnTime(1, timePerDiv)) + QStringLiteral(" мс при развёртке ") +
            platform::FloatToStr(timePerDiv) +
            QStringLiteral(" мс/дел). Измерено во втором обновлении экрана после пуска: первое "
                           "начинается с огибающей, оставленной пуском, а не с установившейся."),
        90);
}

QString TimingReport(const std::vector<DeviceTiming>& timings, const BenchSettings& settings,
                     double margin) {
    const double timePerDiv = model::TimePerDivAt(settings.timeBasePosition);
    QString text = QStringLiteral("Временные параметры регуляторов при радиоимпульсе\n");
    text += QStringLiteral("Уровень генератора ") + QString::number(settings.level) +
            QStringLiteral(" дБ, порог ограничителя ") + QString::number(settings.threshold) +
            QStringLiteral(" дБ, развёртка ") + platform::FloatToStr(timePerDiv) +
            QStringLiteral(" мс/дел, допуск ") + platform::FloatToStr(margin) +
            QStringLiteral(" дБ\n\n");
    text += TimingDefinition(margin, timePerDiv) + QLatin1Char('\n');
    for (const DeviceTiming& t : timings) {
        text += DeviceTitle(t.device) + QStringLiteral(": установившийся уровень ") +
                Db(t.outputLevel) + QStringLiteral(" дБ в полной фазе, ") + Db(t.outputLevelLow) +
                QStringLiteral(" дБ в фазе -6 дБ\n");
        if (!t.settles) {
            text += QStringLiteral("  не регулирует: уровень генератора ") +
                    QString::number(settings.level) + QStringLiteral(" дБ не выше порога ") +
                    QString::number(settings.threshold) +
                    QStringLiteral(" дБ, огибающая не устанавливается; времена не определены\n");
            continue;
        }
        text += StepLine(QStringLiteral("время срабатывания"), t.attack, true);
        text += StepLine(QStringLiteral("время восстановления"), t.recovery, false);
    }
    return text;
}

}  // namespace vetrel::lab
