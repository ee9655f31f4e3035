// SPDX-License-Identifier: GPL-3.0-or-later
#include <QStringLiteral>

#include "lab/commands/command.h"
#include "lab/commands/values.h"
#include "lab/measurements/settings.h"

namespace vetrel::lab {

QByteArray CommandHelp(const char* top, const OptionTable& table, int column, const char* bottom) {
    return (QString::fromUtf8(top) + OptionTableHelp(table, column) + QString::fromUtf8(bottom))
        .toUtf8();
}

const std::vector<const Command*>& Commands() {
    static const std::vector<const Command*> kCommands = {
        &CharacteristicCommand(), &ScopeCommand(), &TimingCommand(), &SnrCommand(),
        &ReportCommand(),         &SheetCommand(), &CheckCommand(),
    };
    return kCommands;
}

QString TitleOption(const Options& options, const QString& name) {
    QString line = options.value(name);
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control) {
            c = QLatin1Char(' ');
        }
    }
    return line.simplified();
}

std::int32_t LevelOption(const Options& options, const QString& name, std::int32_t fallback) {
    if (!options.has(name)) {
        return fallback;
    }
    return ParseWhole(name, options.value(name), kLowestLevel, kHighestLevel,
                      QStringLiteral("уровень генератора, дБ"));
}

std::int32_t ThresholdOption(const Options& options, std::int32_t fallback) {
    const QString name = QStringLiteral("--threshold");
    if (!options.has(name)) {
        return fallback;
    }
    return ParseWhole(name, options.value(name), kLowestThreshold, kHighestThreshold,
                      QStringLiteral("порог, дБ"));
}

model::SignalMode SignalOption(const Options& options) {
    const QString name = QStringLiteral("--signal");
    return options.has(name) ? ParseSignal(name, options.value(name)) : BenchSettings{}.signal;
}

bool NoiseOption(const Options& options) {
    const QString name = QStringLiteral("--noise");
    return options.has(name) ? ParseOnOff(name, options.value(name)) : BenchSettings{}.noise;
}

int TimeBaseOption(const Options& options, int lowestPosition) {
    const QString timeBase = QStringLiteral("--time-base");
    const QString position = QStringLiteral("--time-base-position");
    if (options.has(timeBase) && options.has(position)) {
        throw UsageError(QStringLiteral("развёртку задайте одним параметром: ") + timeBase +
                         QStringLiteral(" или ") + position);
    }
    if (options.has(timeBase)) {
        return ParseTimeBase(timeBase, options.value(timeBase));
    }
    if (options.has(position)) {
        return ParseWhole(position, options.value(position), lowestPosition, 5,
                          QStringLiteral("положение переключателя развёртки"));
    }
    return 3;  // 0.5 ms per division, the bench's start
}

}  // namespace vetrel::lab
