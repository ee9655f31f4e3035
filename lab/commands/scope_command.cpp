// SPDX-License-Identifier: GPL-3.0-or-later
// vetrel-lab scope: the oscilloscope's screen after a number of redraws, and its points.
#include "lab/commands/command.h"
#include "lab/commands/values.h"
#include "lab/figures/annotated_screen.h"
#include "lab/measurements/scope.h"

namespace vetrel::lab {

namespace {

// Its line in the program's help.
const char* const kSummary =
    "осциллограмма экрана стенда: PNG точка в точку или со шкалами и настройками, точки в CSV";

// The heading that closes this text promises defaults as after the bench's start; Run gets them by
// leaving BenchSettings untouched or by passing fallbacks.
const char* const kHelpTop =
    R"(Использование: vetrel-lab scope --output ФАЙЛ.png [ПАРАМЕТРЫ]

Осциллограмма: экран осциллографа стенда (273 x 193 точки) после заданного числа обновлений
от пуска программы, точка в точку как в главном окне; огибающая регулятора и шум переходят от
обновления к обновлению, как на стенде. Печатает показания индикаторов после последнего
обновления.

Параметры (по умолчанию — как после пуска стенда):
)";

const char* const kHelpBottom = R"(
Пример:
  vetrel-lab scope --device compressor --signal pulse --redraws 2 --output szhim.png
)";

// Its options, in the order of its help, whose entries start in column 25.
const OptionTable& Table() {
    // A null value name, as for --annotate, goes with an option that Run tests only for presence.
    // The defaults in parentheses are plain text, so a change to a fallback in Run has to be
    // repeated here.
    static const OptionTable kTable = {
        {"--output", "ФАЙЛ",
         "файл экрана (обязателен): PNG, точка в точку как на стенде; с\n"
         "--annotate — также SVG или PDF, по имени файла"},
        {"--annotate", nullptr,
         "рисунок для раздаточного материала: экран вдвое крупнее, шкалы\n"
         "сетки в мс и В, настройки стенда и показания индикаторов"},
        {"--csv", "ФАЙЛ",
         "точки последнего обновления в CSV: столбец, время в мс, строка,\n"
         "напряжение в В при заданной чувствительности (до 0.0001 В);\n"
         "\"-\" — на стандартный вывод"},
        {"--device", "УСТРОЙСТВО", "limiter, compressor, expander, clipper, compander, off (off)"},
        {"--signal", "СИГНАЛ", "sine, pulse, off (sine)"},
        {"--level", "ДБ", "уровень генератора, от -99 до 40 (0)"},
        {"--frequency", "ГЦ", "частота генератора, от 20 до 20000 (8000)"},
        {"--threshold", "ДБ", "порог, от -40 до 40 (0)"},
        {"--noise", "on|off", "генератор шума (off)"},
        {"--time-base", "МС", "развёртка: 0.1, 0.25, 0.5, 1.0 или 1.5 мс/дел (0.5)"},
        {"--time-base-position", "N",
         "положение переключателя развёртки, от 1 до 5 (вместо --time-base)"},
        {"--sensitivity", "В", "чувствительность: 0.5, 1.0 или 2.0 В/дел (1.0)"},
        {"--redraws", "N", "число обновлений экрана от пуска, от 1 до 100000 (1)"},
    };
    return kTable;
}

constexpr int kHelpColumn = 25;

// All values are parsed and all outputs declared before the simulation starts, so a mistake in any
// option costs no redraws.
void Run(const Options& options, Outputs& outputs) {
    const QString device = QStringLiteral("--device");
    const QString frequency = QStringLiteral("--frequency");
    const QString sensitivity = QStringLiteral("--sensitivity");
    const QString redrawsName = QStringLiteral("--redraws");
    const QString output = QStringLiteral("--output");
    const QString csv = QStringLiteral("--csv");
    // Starts from the bench's defaults. Device, frequency and sensitivity are assigned only when
    // given, so for them the defaults stand untouched.
    BenchSettings settings;
    if (options.has(device)) {
        settings.device = ParseDevice(device, options.value(device));
    }
    settings.signal = SignalOption(options);
    settings.noise = NoiseOption(options);
    settings.level = LevelOption(options, QStringLiteral("--level"), 0);
    if (options.has(frequency)) {
        settings.frequency = ParseWhole(frequency, options.value(frequency), kLowestFrequency,
                                        kHighestFrequency, QStringLiteral("частота, Гц"));
    }
    settings.threshold = ThresholdOption(options);
    // Position 1 is allowed here, so the whole range from 1 to 5 can be chosen; the timing command
    // starts at 2.
    settings.timeBasePosition = TimeBaseOption(options, 1);
    if (options.has(sensitivity)) {
        settings.sensitivityPosition = ParseSensitivity(sensitivity, options.value(sensitivity));
    }
    // Both bounds are inclusive, and at least one redraw is required, since the picture, the
    // points and the readings are taken after the last one.
    const int redraws = options.has(redrawsName)
                            ? ParseWhole(redrawsName, options.value(redrawsName), 1, 100000,
                                         QStringLiteral("число обновлений экрана"))
                            : 1;
    // Tested after the values, so a wrong --level is reported before a missing --output.
    if (!options.has(output)) {
        throw UsageError(QStringLiteral("укажите файл экрана: --output ФАЙЛ.png"));
    }
    const bool annotate = options.has(QStringLiteral("--annotate"));
    const Argument screenPath = options.path(output);
    // Without --annotate the list holds PNG alone, because the plain screen is written by
    // ScreenPng, which takes no format. With it, the chosen format is passed on to
    // AnnotatedScreen.
    const PictureFormat format = PictureFormatOf(
        QStringLiteral("экран ") + output, screenPath.text,
        annotate
            ? QVector<PictureFormat>{PictureFormat::Png, PictureFormat::Svg, PictureFormat::Pdf}
            : QVector<PictureFormat>{PictureFormat::Png});
    const int screenOutput = outputs.declare(output, screenPath);
    // -1 marks that no CSV was asked for, and every later use tests for it before treating the
    // number as an output.
    const int csvOutput = options.has(csv) ? outputs.declare(csv, options.path(csv)) : -1;

    // One run supplies the picture, the CSV points and the printed readings, so all three describe
    // the same last redraw. Running it again for each would repeat up to 100000 redraws.
    const ScopeShot shot = RunScope(settings, redraws);
    outputs.set(screenOutput, annotate ? AnnotatedScreen(format, settings, redraws, shot)
                                       : ScreenPng(shot.screen));
    if (csvOutput >= 0) {
        outputs.set(csvOutput, PointsCsv(shot));
    }
    // The summary would mix with the points when they go to standard output, so "--csv -"
    // suppresses it, while "--csv points.csv" or no CSV at all still prints it. The test for -1
    // comes first, so isStandardOutput() is asked only about a declared output.
    if (csvOutput < 0 || !outputs.isStandardOutput(csvOutput)) {
        outputs.print(ScopeSummary(settings, redraws, shot));
    }
}

}  // namespace

// kHelp is declared before kCommand because the command stores a pointer into its text. Being
// static, both remain valid for the pointer that Commands() keeps.
const Command& ScopeCommand() {
    static const QByteArray kHelp = CommandHelp(kHelpTop, Table(), kHelpColumn, kHelpBottom);
    static const Command kCommand = {"scope", kSummary, kHelp.constData(), Table(), &Run};
    return kCommand;
}

}  // namespace vetrel::lab
