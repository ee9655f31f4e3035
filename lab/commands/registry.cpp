#include <QStringLiteral>

#include "lab/commands/command.h"
#include "lab/settings.h"

namespace vetrel::lab {

const std::vector<const Command*>& Commands() {
    static const std::vector<const Command*> kCommands = {
        &CharacteristicCommand(), &ScopeCommand(), &TimingCommand(), &SnrCommand(),
        &ReportCommand(),
    };
    return kCommands;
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
