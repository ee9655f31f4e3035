// SPDX-License-Identifier: GPL-3.0-or-later
// vetrel-lab timing: attack and recovery times of the inertial regulators.
#include "lab/commands/command.h"
#include "lab/commands/values.h"
#include "lab/measurements/timing.h"

namespace vetrel::lab {

namespace {

// Its line in the program's help.
const char* const kSummary =
    "время срабатывания и время восстановления ограничителя, сжимателя и расширителя";

// The definition printed with the results is repeated here in words; the tolerance it mentions is
// the value of --margin.
const char* const kHelpTop =
    R"(Использование: vetrel-lab timing [ПАРАМЕТРЫ]

Время срабатывания и время восстановления регуляторов при радиоимпульсе — по огибающей, которую
показывает осциллограф стенда. Рядом с цифрами печатается определение: время от скачка уровня
на входе на 6 дБ (граница фаз радиоимпульса) до момента, когда огибающая на выходе впервые
отличается от нового установившегося значения не более чем на допуск.

Параметры:
)";

const char* const kHelpBottom = R"(
Студент читает огибающую по вершинам синуса (при 8000 Гц через 0.0625 мс): оба времени
читаются при 0.25 и 0.5 мс/дел; при 1 и 1.5 мс/дел на полупериод синуса приходится меньше трёх
столбцов экрана (2.8 и 1.9), и нарисованные вершины лежат до 1.4 и 3.5 дБ ниже огибающей — больше
допуска в 1 дБ.

Пример:
  vetrel-lab timing --device limiter --level 10 --threshold 0
)";

// Its options, in the order of its help, whose entries start in column 25.
const OptionTable& Table() {
    // The lower limit of 2 for --time-base-position and the missing 0.1 step repeat two separate
    // checks in Run; all of them have to change together.
    static const OptionTable kTable = {
        {"--device", "УСТРОЙСТВО", "limiter, compressor, expander или all — все три (all)"},
        {"--level", "ДБ", "уровень генератора, от -99 до 40 (10)"},
        {"--threshold", "ДБ",
         "порог ограничителя, от -40 до 40 (0); ограничитель регулирует, только\n"
         "если уровень генератора выше порога"},
        {"--time-base", "МС",
         "развёртка: 0.25, 0.5, 1.0 или 1.5 мс/дел (0.5); 0.1 мс/дел не\n"
         "подходит: экран (0.6 мс) короче фазы радиоимпульса, на нём только\n"
         "кривая установления после начала фазы полной амплитуды, и в\n"
         "установившейся картине она идёт от фазы полной, а не половинной\n"
         "амплитуды — время срабатывания по ней больше верного, скачка вниз нет"},
        {"--time-base-position", "N",
         "положение переключателя развёртки, от 2 до 5 (вместо --time-base)"},
        {"--margin", "ДБ", "допуск, от 0.2 до 3 дБ (1)"},
    };
    return kTable;
}

constexpr int kHelpColumn = 25;

void Run(const Options& options, Outputs& outputs) {
    const QString device = QStringLiteral("--device");
    const QString timeBase = QStringLiteral("--time-base");
    const QString margin = QStringLiteral("--margin");
    // Without --device, or with "all", these three are measured in this order, which is also the
    // order of the results handed to the report.
    std::vector<model::DeviceKind> devices = {model::dkLimiter, model::dkCompressor,
                                              model::dkExpander};
    // "all" is sorted out before ParseDevice, which matches only the names that Devices()
    // supplies.
    if (options.has(device) && options.value(device) != QLatin1String("all")) {
        const model::DeviceKind chosen = ParseDevice(device, options.value(device));
        // A name can be a known device and still be refused here, as clipper is: only the three
        // inertial regulators have these times to measure.
        if (chosen != model::dkLimiter && chosen != model::dkCompressor &&
            chosen != model::dkExpander) {
            throw UsageError(QStringLiteral("время срабатывания измеряется у limiter, compressor "
                                            "и expander (или all); ") +
                             DeviceTitle(chosen) + QStringLiteral(" на стенде не имеет инерции"));
        }
        devices = {chosen};
    }
    BenchSettings settings;
    // The fallback is 10 dB, not the 0 dB of the scope command, because the limiter regulates only
    // when the level is above the threshold, whose default is 0.
    settings.level = LevelOption(options, QStringLiteral("--level"), 10);
    settings.threshold = ThresholdOption(options);
    // Position 1 is the 0.1 ms step. It needs its own test because TimeBaseOption applies its
    // lower limit to --time-base-position alone and would return 1 for --time-base 0.1. Coming
    // first, this message also wins when both options are given.
    if (options.has(timeBase) && ParseTimeBase(timeBase, options.value(timeBase)) == 1) {
        throw UsageError(
            QStringLiteral("развёртка --time-base 0.1 мс/дел: экран (0.6 мс) короче фазы "
                           "радиоимпульса, его установившаяся картина не начинается со скачка "
                           "от установившейся фазы половинной амплитуды; возможны 0.25, 0.5, "
                           "1, 1.5"));
    }
    // The limit of 2 shuts out the same step when it is chosen by switch position.
    settings.timeBasePosition = TimeBaseOption(options, 2);
    // The margin is in dB and may be fractional, so it goes through ParseReal; without the option
    // it is 1 dB.
    const double tolerance = options.has(margin)
                                 ? ParseReal(margin, options.value(margin), kLowestMargin,
                                             kHighestMargin, QStringLiteral("допуск, дБ"))
                                 : 1.0;
    std::vector<DeviceTiming> timings;
    // Every device is measured with the same settings and tolerance, so the rows of the report can
    // be compared.
    for (const model::DeviceKind kind : devices) {
        timings.push_back(MeasureTiming(kind, settings, tolerance));
    }
    outputs.print(TimingReport(timings, settings, tolerance));
}

}  // namespace

// The static help text has to precede the command that points into it; the returned reference is
// kept by Commands() for the rest of the run.
const Command& TimingCommand() {
    static const QByteArray kHelp = CommandHelp(kHelpTop, Table(), kHelpColumn, kHelpBottom);
    static const Command kCommand = {"timing", kSummary, kHelp.constData(), Table(), &Run};
    return kCommand;
}

}  // namespace vetrel::lab
