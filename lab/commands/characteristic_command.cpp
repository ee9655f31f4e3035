// vetrel-lab characteristic: the amplitude characteristic as a table, CSV and a plot.
#include "lab/characteristic.h"
#include "lab/commands/command.h"
#include "lab/plot.h"

namespace vetrel::lab {

namespace {

const char* const kHelp =
    R"(Использование: vetrel-lab characteristic --device УСТРОЙСТВО [ПАРАМЕТРЫ]

Амплитудная характеристика: для каждого уровня генератора — уровень на выходе, уровень в фазе
-6 дБ радиоимпульса и напряжение на выходе, округлённые как на индикаторах стенда (уровень до
0.01 дБ, "-inf" при -200 дБ и ниже; напряжение до 0.0001 В). Без --csv - печатает таблицу.

Параметры:
  --device УСТРОЙСТВО   limiter, compressor, expander, clipper, compander или off (обязателен)
  --threshold ДБ        порог ограничителя и пикосрезателя, от -40 до 40 (по умолчанию 0)
  --signal СИГНАЛ       sine — синус, pulse — радиоимпульс, off — генератор выключен (sine)
  --noise on|off        генератор шума (off); действует на компандер и канал без регулятора
  --from ДБ, --to ДБ    первый и последний уровень генератора, от -99 до 40; по умолчанию —
                        пределы методических указаний: ограничитель и пикосрезатель от -20
                        до 20, сжиматель, компандер и канал без регулятора от 0 до -40,
                        расширитель от 0 до -20
  --step ДБ             шаг уровня, целое от 1 до 139 (по умолчанию 1)
  --csv ФАЙЛ            записать таблицу в CSV; "-" — на стандартный вывод вместо таблицы
  --plot ФАЙЛ           график уровня на выходе от уровня на входе, в дБ; формат — по имени
                        файла: .png или .svg

Пример:
  vetrel-lab characteristic --device limiter --threshold -10 --csv ou.csv --plot ou.svg
)";

void Run(const Options& options, Outputs& outputs) {
    const QString device = QStringLiteral("--device");
    const QString signal = QStringLiteral("--signal");
    const QString noise = QStringLiteral("--noise");
    const QString step = QStringLiteral("--step");
    const QString csv = QStringLiteral("--csv");
    const QString plot = QStringLiteral("--plot");
    if (!options.has(device)) {
        throw UsageError(
            QStringLiteral("укажите устройство: --device limiter, compressor, "
                           "expander, clipper, compander или off"));
    }
    BenchSettings settings;
    settings.device = ParseDevice(device, options.value(device));
    settings.threshold = ThresholdOption(options);
    if (options.has(signal)) {
        settings.signal = ParseSignal(signal, options.value(signal));
    }
    if (options.has(noise)) {
        settings.noise = ParseOnOff(noise, options.value(noise));
    }
    const LevelRange range = DefaultRange(settings.device);
    const std::int32_t from = LevelOption(options, QStringLiteral("--from"), range.from);
    const std::int32_t to = LevelOption(options, QStringLiteral("--to"), range.to);
    const std::int32_t levelStep =
        options.has(step) ? ParseWhole(step, options.value(step), 1, kHighestLevel - kLowestLevel,
                                       QStringLiteral("шаг, дБ"))
                          : 1;
    int plotOutput = -1;
    PlotFormat format = PlotFormat::Svg;
    if (options.has(plot)) {
        const Argument path = options.path(plot);
        format = PlotFormatOf(plot, path.text);
        plotOutput = outputs.declare(plot, path);
    }
    const int csvOutput = options.has(csv) ? outputs.declare(csv, options.path(csv)) : -1;

    const auto characteristic = BuildCharacteristic(settings, LevelSweep(from, to, levelStep));
    if (csvOutput >= 0) {
        outputs.set(csvOutput, CharacteristicCsv(characteristic));
    }
    if (plotOutput >= 0) {
        outputs.set(plotOutput, format == PlotFormat::Png ? CharacteristicPng(characteristic)
                                                          : CharacteristicSvg(characteristic));
    }
    if (csvOutput < 0 || !outputs.isStandardOutput(csvOutput)) {
        outputs.print(CharacteristicTable(characteristic));
    }
}

}  // namespace

const Command& CharacteristicCommand() {
    static const Command kCommand = {
        "characteristic",
        "амплитудная характеристика устройства: таблица, CSV, график PNG или SVG",
        kHelp,
        {{"--device", true},
         {"--threshold", true},
         {"--signal", true},
         {"--noise", true},
         {"--from", true},
         {"--to", true},
         {"--step", true},
         {"--csv", true},
         {"--plot", true}},
        &Run,
    };
    return kCommand;
}

}  // namespace vetrel::lab
