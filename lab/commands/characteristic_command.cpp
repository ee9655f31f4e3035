// SPDX-License-Identifier: GPL-3.0-or-later
// vetrel-lab characteristic: the amplitude characteristic as a table, CSV and a plot.
#include <algorithm>

#include "lab/commands/command.h"
#include "lab/commands/values.h"
#include "lab/common/csv.h"
#include "lab/figures/plot.h"
#include "lab/measurements/characteristic.h"

namespace vetrel::lab {

namespace {

// Its line in the program's help.
const char* const kSummary = "амплитудные характеристики: таблица, CSV, график PNG, SVG или PDF";

const char* const kHelpTop =
    R"(Использование: vetrel-lab characteristic --device УСТРОЙСТВО[,УСТРОЙСТВО...] [ПАРАМЕТРЫ]

Амплитудная характеристика: для каждого уровня генератора — уровень на выходе, уровень в фазе
-6 дБ радиоимпульса и напряжение на выходе, округлённые как на индикаторах стенда (уровень до
0.01 дБ, "-inf" при -200 дБ и ниже; напряжение до 0.0001 В). Печатает таблицу, кроме
случая --csv - (CSV на стандартный вывод).
Несколько устройств через запятую — несколько характеристик на одном графике, с легендой.

Параметры:
)";

const char* const kHelpBottom = R"(
Пример:
  vetrel-lab characteristic --device limiter --threshold -10 --csv ou.csv --plot ou.svg
  vetrel-lab characteristic --device limiter,compressor,expander --plot all.pdf
)";

// Its options, in the order of its help, whose entries start in column 24.
const OptionTable& Table() {
    static const OptionTable kTable = {
        {"--device", "УСТРОЙСТВА",
         "limiter, compressor, expander, clipper, compander или off, одно или\n"
         "несколько через запятую (обязателен)"},
        {"--threshold", "ДБ", "порог ограничителя и пикосрезателя, от -40 до 40 (по умолчанию 0)"},
        {"--signal", "СИГНАЛ",
         "sine — синус, pulse — радиоимпульс, off — генератор выключен (sine)"},
        {"--noise", "on|off",
         "генератор шума (off); действует на компандер и канал без регулятора"},
        {"--from", "ДБ",
         "первый и последний уровень генератора, от -99 до 40; по умолчанию —\n"
         "пределы методических указаний: ограничитель и пикосрезатель от -20\n"
         "до 20, сжиматель, компандер и канал без регулятора от 0 до -40,\n"
         "расширитель от 0 до -20",
         "--from ДБ, --to ДБ"},
        {"--to", "ДБ"},
        {"--step", "ДБ", "шаг уровня, целое от 1 до 139 (по умолчанию 1)"},
        {"--csv", "ФАЙЛ",
         "записать таблицу в CSV; \"-\" — на стандартный вывод вместо таблицы;\n"
         "у нескольких устройств первый столбец — устройство"},
        {"--plot", "ФАЙЛ",
         "график уровня на выходе от уровня на входе, в дБ, в одном масштабе\n"
         "по обеим осям, с линией 1:1 и порогом; формат — по имени файла:\n"
         ".png, .svg или .pdf"},
        {"--size", "ШxВ", "размер графика: в пикселях для PNG, в пунктах для PDF (800x560)"},
    };
    return kTable;
}

constexpr int kHelpColumn = 24;

std::vector<model::DeviceKind> DeviceList(const QString& option, const QString& value) {
    std::vector<model::DeviceKind> devices;
    for (const QString& name : value.split(QLatin1Char(','))) {
        const model::DeviceKind device = ParseDevice(option, name.trimmed());
        if (std::find(devices.begin(), devices.end(), device) != devices.end()) {
            throw UsageError(QStringLiteral("устройство ") + name.trimmed() +
                             QStringLiteral(" указано в ") + option + QStringLiteral(" дважды"));
        }
        devices.push_back(device);
    }
    return devices;
}

QSize SizeOption(const Options& options) {
    const QString name = QStringLiteral("--size");
    if (!options.has(name)) {
        return kPlotSize;
    }
    const QString value = options.value(name);
    const QStringList parts =
        value.split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (parts.size() != 2) {
        throw UsageError(QStringLiteral("размер графика: ") + name + QStringLiteral(" «") +
                         Echoed(value) +
                         QStringLiteral("» — ожидается ШИРИНАxВЫСОТА, например 1600x1120"));
    }
    // The width first, as it is written.
    const std::int32_t width =
        ParseWhole(name, parts[0], 320, 8000, QStringLiteral("ширина графика, точек"));
    const std::int32_t height =
        ParseWhole(name, parts[1], 240, 8000, QStringLiteral("высота графика, точек"));
    return QSize(width, height);
}

QByteArray CsvOf(const std::vector<Characteristic>& curves) {
    if (curves.size() == 1) {
        return CharacteristicCsv(curves.front());
    }
    CsvWriter csv;
    csv.addRecord(QStringList{QStringLiteral("Устройство")} + CharacteristicHeader());
    for (const Characteristic& c : curves) {
        for (const CharacteristicRow& row : c.rows) {
            csv.addRecord(QStringList{DeviceTitle(c.settings.device)} + CharacteristicFields(row));
        }
    }
    return csv.data();
}

void Run(const Options& options, Outputs& outputs) {
    const QString device = QStringLiteral("--device");
    const QString step = QStringLiteral("--step");
    const QString csv = QStringLiteral("--csv");
    const QString plot = QStringLiteral("--plot");
    if (!options.has(device)) {
        throw UsageError(
            QStringLiteral("укажите устройство: --device limiter, compressor, "
                           "expander, clipper, compander или off"));
    }
    const std::vector<model::DeviceKind> devices = DeviceList(device, options.value(device));
    BenchSettings settings;
    settings.threshold = ThresholdOption(options);
    settings.signal = SignalOption(options);
    settings.noise = NoiseOption(options);
    const QString fromName = QStringLiteral("--from");
    const QString toName = QStringLiteral("--to");
    // Check the levels given before anything else: the ranges per device come later.
    LevelOption(options, fromName, 0);
    LevelOption(options, toName, 0);
    const std::int32_t levelStep =
        options.has(step) ? ParseWhole(step, options.value(step), 1, kHighestLevel - kLowestLevel,
                                       QStringLiteral("шаг, дБ"))
                          : 1;
    const QSize size = SizeOption(options);
    int plotOutput = -1;
    PictureFormat format = PictureFormat::Svg;
    if (options.has(plot)) {
        const Argument path = options.path(plot);
        format = PictureFormatOf(QStringLiteral("график ") + plot, path.text,
                                 {PictureFormat::Png, PictureFormat::Svg, PictureFormat::Pdf});
        plotOutput = outputs.declare(plot, path);
    }
    const int csvOutput = options.has(csv) ? outputs.declare(csv, options.path(csv)) : -1;

    std::vector<Characteristic> curves;
    for (const model::DeviceKind kind : devices) {
        BenchSettings one = settings;
        one.device = kind;
        const LevelRange range = DefaultRange(kind);
        curves.push_back(BuildCharacteristic(
            one, LevelSweep(LevelOption(options, fromName, range.from),
                            LevelOption(options, toName, range.to), levelStep)));
    }
    if (csvOutput >= 0) {
        outputs.set(csvOutput, CsvOf(curves));
    }
    if (plotOutput >= 0) {
        outputs.set(plotOutput, CharacteristicPlot(curves, format, size));
    }
    if (csvOutput < 0 || !outputs.isStandardOutput(csvOutput)) {
        QStringList tables;
        for (const Characteristic& c : curves) {
            tables << CharacteristicTable(c);
        }
        outputs.print(tables.join(QLatin1Char('\n')));
    }
}

}  // namespace

const Command& CharacteristicCommand() {
    static const QByteArray kHelp = CommandHelp(kHelpTop, Table(), kHelpColumn, kHelpBottom);
    static const Command kCommand = {"characteristic", kSummary, kHelp.constData(), Table(), &Run};
    return kCommand;
}

}  // namespace vetrel::lab
