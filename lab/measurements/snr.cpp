// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/measurements/snr.h"

#include <cmath>

#include "lab/measurements/settings.h"
#include "platform/number_text.h"
#include "screen/readouts.h"

namespace vetrel::lab {

namespace {

double OutputVoltage(model::DeviceKind device, model::SignalMode signal, bool noise,
                     std::int32_t level) {
    BenchSettings settings;
    settings.device = device;
    settings.signal = signal;
    settings.noise = noise;
    settings.level = level;
    model::BenchState bench = StartBench(settings);
    ReadPanel(bench, settings);
    return bench.OutputVoltage;
}

QString Db(double value) {
    return platform::FloatToStr(std::nearbyint(value * 100.0) / 100.0);
}

}  // namespace

SnrMeasurement MeasureSnr(std::int32_t level) {
    SnrMeasurement m{};
    m.level = level;
    m.noiseWithout = OutputVoltage(model::dkOff, model::smOff, true, level);
    m.noiseWith = OutputVoltage(model::dkCompander, model::smOff, true, level);
    m.signalGenerator = OutputVoltage(model::dkOff, model::smSine, false, level);
    m.signalCompander = OutputVoltage(model::dkCompander, model::smSine, false, level);
    m.ratioWithout = 20.0 * std::log10(m.signalGenerator / m.noiseWithout);
    m.ratioWith = 20.0 * std::log10(m.signalCompander / m.noiseWith);
    m.gain = m.ratioWith - m.ratioWithout;
    return m;
}

QString SnrReport(const SnrMeasurement& m) {
    using screen::VoltageReadout;
    QString text = QStringLiteral("Выигрыш в отношении сигнал/шум при компандерной системе\n\n");
    text += QStringLiteral("Генератор выключен, генератор шума включён:\n");
    text += QStringLiteral("  напряжение шума без компандера (без регулятора): ") +
            VoltageReadout(m.noiseWithout) + QStringLiteral(" В\n");
    text += QStringLiteral("  напряжение шума с компандером: ") + VoltageReadout(m.noiseWith) +
            QStringLiteral(" В\n");
    text += QStringLiteral("Генератор включён (синус, ") + QString::number(m.level) +
            QStringLiteral(" дБ), генератор шума выключен:\n");
    text += QStringLiteral("  напряжение сигнала на выходе генератора (устройство «Отключено»): ") +
            VoltageReadout(m.signalGenerator) + QStringLiteral(" В\n");
    text += QStringLiteral("  напряжение сигнала на выходе компандерной системы: ") +
            VoltageReadout(m.signalCompander) + QStringLiteral(" В\n\n");
    text += QStringLiteral("Отношение сигнал/шум без компандера: 20 lg(Uс / Uш) = ") +
            Db(m.ratioWithout) + QStringLiteral(" дБ\n");
    text += QStringLiteral("Отношение сигнал/шум с компандером: 20 lg(Uс.к / Uш.к) = ") +
            Db(m.ratioWith) + QStringLiteral(" дБ\n");
    text += QStringLiteral("Выигрыш: ") + Db(m.ratioWith) + QStringLiteral(" - ") +
            Db(m.ratioWithout) + QStringLiteral(" = ") + Db(m.gain) + QStringLiteral(" дБ\n");
    text += QStringLiteral("(Напряжения — как на индикаторе стенда, с точностью ") +
            platform::FloatToStr(0.0001) +
            QStringLiteral(" В; отношения — по точным значениям напряжений.)\n");
    return text;
}

}  // namespace vetrel::lab
