#include "lab/cli.h"

#include <QLocale>
#include <QMap>

#include <vector>

#include "lab/characteristic.h"
#include "lab/output.h"
#include "lab/plot.h"
#include "lab/scope.h"
#include "lab/settings.h"
#include "lab/snr.h"
#include "lab/timing.h"

#ifndef VETREL_VERSION
#define VETREL_VERSION "0"
#endif

namespace vetrel::lab {

namespace {

const char* const kProgram = "vetrel-lab";

const char* const kMainHelp =
    R"(vetrel-lab — спутник лабораторного стенда Vetrel для подготовки и оформления работы:
амплитудные характеристики, осциллограммы и измерения из командной строки.
Стенд моделируется тем же кодом, что и в программе Vetrel.

Использование:
  vetrel-lab КОМАНДА [ПАРАМЕТРЫ]
  vetrel-lab КОМАНДА --help
  vetrel-lab --help | --version

Команды:
  characteristic  амплитудная характеристика устройства: таблица, CSV, график PNG или SVG
  scope           осциллограмма экрана стенда после заданного числа обновлений: PNG, точки в CSV
  timing          время срабатывания и время восстановления ограничителя, сжимателя и расширителя
  snr             выигрыш в отношении сигнал/шум при компандерной системе

Общие параметры:
  --decimal-comma  числа с десятичной запятой (по умолчанию — с точкой, при любых
                   региональных настройках); в CSV такие поля заключаются в кавычки
  -h, --help       эта справка
  --version        версия программы

Значения — как на панели стенда: уровень генератора от -99 до 40 дБ, частота от 20 до 20000 Гц,
порог от -40 до 40 дБ, развёртка 0.1, 0.25, 0.5, 1.0 или 1.5 мс/дел (положения 1–5),
чувствительность 0.5, 1.0 или 2.0 В/дел. Дробные числа можно писать с точкой или запятой.
Устройства: limiter — ограничитель уровня, compressor — сжиматель (компрессор), expander —
расширитель (экспандер), clipper — пикосрезатель, compander — компандер, off — без регулятора.

Справка и сообщения — на русском языке, имена команд и параметров — на английском.
CSV — по RFC 4180: поля через запятую, строки оканчиваются CR LF, поле с запятой, кавычкой или
переводом строки заключается в кавычки, кавычка внутри удваивается; кодировка UTF-8.
Коды завершения: 0 — успешно, 2 — ошибка в командной строке (и файл, который не удалось записать).
)";

const char* const kCharacteristicHelp =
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

const char* const kScopeHelp = R"(Использование: vetrel-lab scope --output ФАЙЛ.png [ПАРАМЕТРЫ]

Осциллограмма: экран осциллографа стенда (273 x 193 точки) после заданного числа обновлений
от пуска программы, точка в точку как в главном окне; огибающая регулятора и шум переходят от
обновления к обновлению, как на стенде. Печатает показания индикаторов после последнего
обновления.

Параметры (по умолчанию — как после пуска стенда):
  --output ФАЙЛ          PNG-файл экрана (обязателен)
  --csv ФАЙЛ             точки последнего обновления в CSV: столбец, время в мс, строка;
                         "-" — на стандартный вывод
  --device УСТРОЙСТВО    limiter, compressor, expander, clipper, compander, off (off)
  --signal СИГНАЛ        sine, pulse, off (sine)
  --level ДБ             уровень генератора, от -99 до 40 (0)
  --frequency ГЦ         частота генератора, от 20 до 20000 (8000)
  --threshold ДБ         порог, от -40 до 40 (0)
  --noise on|off         генератор шума (off)
  --time-base МС         развёртка: 0.1, 0.25, 0.5, 1.0 или 1.5 мс/дел (0.5)
  --time-base-position N положение переключателя развёртки, от 1 до 5 (вместо --time-base)
  --sensitivity В        чувствительность: 0.5, 1.0 или 2.0 В/дел (1.0)
  --redraws N            число обновлений экрана от пуска, от 1 до 100000 (1)

Пример:
  vetrel-lab scope --device compressor --signal pulse --redraws 2 --output szhim.png
)";

const char* const kTimingHelp = R"(Использование: vetrel-lab timing [ПАРАМЕТРЫ]

Время срабатывания и время восстановления регуляторов при радиоимпульсе — по огибающей, которую
показывает осциллограф стенда. Рядом с цифрами печатается определение: время от скачка уровня
на входе на 6 дБ (граница фаз радиоимпульса) до момента, когда огибающая на выходе впервые
отличается от нового установившегося значения не более чем на допуск.

Параметры:
  --device УСТРОЙСТВО    limiter, compressor, expander или all — все три (all)
  --level ДБ             уровень генератора, от -99 до 40 (10)
  --threshold ДБ         порог ограничителя, от -40 до 40 (0); ограничитель регулирует, только
                         если уровень генератора выше порога
  --time-base МС         развёртка: 0.25, 0.5, 1.0 или 1.5 мс/дел (0.5); при 0.1 мс/дел экран
                         короче фазы радиоимпульса и скачков не показывает
  --time-base-position N положение переключателя развёртки, от 2 до 5 (вместо --time-base)
  --margin ДБ            допуск, от 0.2 до 3 дБ (1)

Пример:
  vetrel-lab timing --device limiter --level 10 --threshold 0
)";

const char* const kSnrHelp = R"(Использование: vetrel-lab snr [--level ДБ]

Выигрыш в отношении сигнал/шум при компандерной системе, как в п. 3.4 методических указаний:
напряжения шума с компандером и без него (генератор выключен, генератор шума включён),
напряжения полезного сигнала на выходе генератора и на выходе компандерной системы (генератор
шума выключен), оба отношения сигнал/шум и выигрыш в дБ.

Параметры:
  --level ДБ   уровень генератора для полезного сигнала, от -99 до 40 (по умолчанию 0)

Пример:
  vetrel-lab snr
)";

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The options of one command: those that take a value, and the parsed values.
class Options {
public:
    Options(QString command, QStringList valued) : command_(command), valued_(valued) {}

    // Parses `arguments`; true when --help was asked for.
    bool parse(const QStringList& arguments) {
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QString& argument = arguments[i];
            if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
                return true;
            }
            if (argument == QLatin1String("--decimal-comma")) {
                continue;  // taken before the command runs
            }
            if (!argument.startsWith(QLatin1String("--"))) {
                throw UsageError(QStringLiteral("лишний аргумент «") + argument +
                                 QStringLiteral("» команды ") + command_);
            }
            QString name = argument;
            QString value;
            bool inlineValue = false;
            const qsizetype equals = argument.indexOf(QLatin1Char('='));
            if (equals > 0) {
                name = argument.left(equals);
                value = argument.mid(equals + 1);
                inlineValue = true;
            }
            if (!valued_.contains(name)) {
                throw UsageError(QStringLiteral("неизвестный параметр ") + name +
                                 QStringLiteral(" команды ") + command_);
            }
            if (!inlineValue) {
                if (i + 1 >= arguments.size()) {
                    throw UsageError(QStringLiteral("параметру ") + name +
                                     QStringLiteral(" нужно значение"));
                }
                value = arguments[++i];
            }
            if (values_.contains(name)) {
                throw UsageError(QStringLiteral("параметр ") + name +
                                 QStringLiteral(" указан дважды"));
            }
            values_.insert(name, value);
        }
        return false;
    }

    bool has(const QString& name) const { return values_.contains(name); }
    QString value(const QString& name) const { return values_.value(name); }

    // A file name: never empty.
    QString path(const QString& name) const {
        const QString p = values_.value(name);
        if (p.isEmpty()) {
            throw UsageError(QStringLiteral("параметру ") + name +
                             QStringLiteral(" нужно имя файла"));
        }
        return p;
    }

private:
    QString command_;
    QStringList valued_;
    QMap<QString, QString> values_;
};

const QString kDevice = QStringLiteral("--device");
const QString kSignal = QStringLiteral("--signal");
const QString kNoise = QStringLiteral("--noise");
const QString kLevel = QStringLiteral("--level");
const QString kFrequency = QStringLiteral("--frequency");
const QString kThreshold = QStringLiteral("--threshold");
const QString kTimeBase = QStringLiteral("--time-base");
const QString kTimeBasePosition = QStringLiteral("--time-base-position");
const QString kSensitivity = QStringLiteral("--sensitivity");
const QString kRedraws = QStringLiteral("--redraws");
const QString kOutput = QStringLiteral("--output");
const QString kCsv = QStringLiteral("--csv");
const QString kPlot = QStringLiteral("--plot");
const QString kFrom = QStringLiteral("--from");
const QString kTo = QStringLiteral("--to");
const QString kStep = QStringLiteral("--step");
const QString kMargin = QStringLiteral("--margin");

std::int32_t LevelOption(const Options& options, const QString& name, std::int32_t fallback) {
    if (!options.has(name)) {
        return fallback;
    }
    return ParseWhole(name, options.value(name), kLowestLevel, kHighestLevel,
                      QStringLiteral("уровень генератора, дБ"));
}

std::int32_t ThresholdOption(const Options& options) {
    if (!options.has(kThreshold)) {
        return 0;
    }
    return ParseWhole(kThreshold, options.value(kThreshold), kLowestThreshold, kHighestThreshold,
                      QStringLiteral("порог, дБ"));
}

int TimeBaseOption(const Options& options, int lowestPosition) {
    if (options.has(kTimeBase) && options.has(kTimeBasePosition)) {
        throw UsageError(QStringLiteral("развёртку задайте одним параметром: ") + kTimeBase +
                         QStringLiteral(" или ") + kTimeBasePosition);
    }
    if (options.has(kTimeBase)) {
        return ParseTimeBase(kTimeBase, options.value(kTimeBase));
    }
    if (options.has(kTimeBasePosition)) {
        return ParseWhole(kTimeBasePosition, options.value(kTimeBasePosition), lowestPosition, 5,
                          QStringLiteral("положение переключателя развёртки"));
    }
    return 3;  // 0.5 ms per division, the bench's start
}

// Writes `data` to `path`, or to `out` for "-" when `dashIsOut`.
void Emit(const QString& path, const QByteArray& data, QTextStream& out) {
    if (path == QLatin1String("-")) {
        out << QString::fromUtf8(data);
        out.flush();
        return;
    }
    WriteOutputFile(path, data);
}

int CharacteristicCommand(const QStringList& arguments, QTextStream& out) {
    Options options(QStringLiteral("characteristic"),
                    {kDevice, kThreshold, kSignal, kNoise, kFrom, kTo, kStep, kCsv, kPlot});
    if (options.parse(arguments)) {
        out << Text(kCharacteristicHelp);
        return kExitOk;
    }
    if (!options.has(kDevice)) {
        throw UsageError(
            QStringLiteral("укажите устройство: --device limiter, compressor, "
                           "expander, clipper, compander или off"));
    }
    BenchSettings settings;
    settings.device = ParseDevice(kDevice, options.value(kDevice));
    settings.threshold = ThresholdOption(options);
    if (options.has(kSignal)) {
        settings.signal = ParseSignal(kSignal, options.value(kSignal));
    }
    if (options.has(kNoise)) {
        settings.noise = ParseOnOff(kNoise, options.value(kNoise));
    }
    const LevelRange range = DefaultRange(settings.device);
    const std::int32_t from = LevelOption(options, kFrom, range.from);
    const std::int32_t to = LevelOption(options, kTo, range.to);
    const std::int32_t step =
        options.has(kStep) ? ParseWhole(kStep, options.value(kStep), 1,
                                        kHighestLevel - kLowestLevel, QStringLiteral("шаг, дБ"))
                           : 1;
    QString plotPath;
    PlotFormat format = PlotFormat::Svg;
    if (options.has(kPlot)) {
        plotPath = options.path(kPlot);
        format = PlotFormatOf(kPlot, plotPath);
    }
    const QString csvPath = options.has(kCsv) ? options.path(kCsv) : QString();

    const auto characteristic = BuildCharacteristic(settings, LevelSweep(from, to, step));
    if (!csvPath.isEmpty()) {
        Emit(csvPath, CharacteristicCsv(characteristic), out);
    }
    if (!plotPath.isEmpty()) {
        WriteOutputFile(plotPath, format == PlotFormat::Png ? CharacteristicPng(characteristic)
                                                            : CharacteristicSvg(characteristic));
    }
    if (csvPath != QLatin1String("-")) {
        out << CharacteristicTable(characteristic);
    }
    return kExitOk;
}

int ScopeCommand(const QStringList& arguments, QTextStream& out) {
    Options options(QStringLiteral("scope"),
                    {kOutput, kCsv, kDevice, kSignal, kLevel, kFrequency, kThreshold, kNoise,
                     kTimeBase, kTimeBasePosition, kSensitivity, kRedraws});
    if (options.parse(arguments)) {
        out << Text(kScopeHelp);
        return kExitOk;
    }
    BenchSettings settings;
    if (options.has(kDevice)) {
        settings.device = ParseDevice(kDevice, options.value(kDevice));
    }
    if (options.has(kSignal)) {
        settings.signal = ParseSignal(kSignal, options.value(kSignal));
    }
    if (options.has(kNoise)) {
        settings.noise = ParseOnOff(kNoise, options.value(kNoise));
    }
    settings.level = LevelOption(options, kLevel, 0);
    if (options.has(kFrequency)) {
        settings.frequency = ParseWhole(kFrequency, options.value(kFrequency), kLowestFrequency,
                                        kHighestFrequency, QStringLiteral("частота, Гц"));
    }
    settings.threshold = ThresholdOption(options);
    settings.timeBasePosition = TimeBaseOption(options, 1);
    if (options.has(kSensitivity)) {
        settings.sensitivityPosition = ParseSensitivity(kSensitivity, options.value(kSensitivity));
    }
    const int redraws = options.has(kRedraws)
                            ? ParseWhole(kRedraws, options.value(kRedraws), 1, 100000,
                                         QStringLiteral("число обновлений экрана"))
                            : 1;
    if (!options.has(kOutput)) {
        throw UsageError(QStringLiteral("укажите файл экрана: --output ФАЙЛ.png"));
    }
    const QString outputPath = options.path(kOutput);
    const QString csvPath = options.has(kCsv) ? options.path(kCsv) : QString();

    const ScopeShot shot = RunScope(settings, redraws);
    WriteOutputFile(outputPath, ScreenPng(shot.screen));
    if (!csvPath.isEmpty()) {
        Emit(csvPath, PointsCsv(shot), out);
    }
    if (csvPath != QLatin1String("-")) {
        out << ScopeSummary(settings, redraws, shot);
    }
    return kExitOk;
}

int TimingCommand(const QStringList& arguments, QTextStream& out) {
    Options options(QStringLiteral("timing"),
                    {kDevice, kLevel, kThreshold, kTimeBase, kTimeBasePosition, kMargin});
    if (options.parse(arguments)) {
        out << Text(kTimingHelp);
        return kExitOk;
    }
    std::vector<model::DeviceKind> devices = {model::dkLimiter, model::dkCompressor,
                                              model::dkExpander};
    if (options.has(kDevice) && options.value(kDevice) != QLatin1String("all")) {
        const model::DeviceKind device = ParseDevice(kDevice, options.value(kDevice));
        if (device != model::dkLimiter && device != model::dkCompressor &&
            device != model::dkExpander) {
            throw UsageError(QStringLiteral("время срабатывания измеряется у limiter, compressor "
                                            "и expander (или all); ") +
                             DeviceTitle(device) + QStringLiteral(" на стенде не имеет инерции"));
        }
        devices = {device};
    }
    BenchSettings settings;
    settings.level = LevelOption(options, kLevel, 10);
    settings.threshold = ThresholdOption(options);
    if (options.has(kTimeBase) && ParseTimeBase(kTimeBase, options.value(kTimeBase)) == 1) {
        throw UsageError(
            QStringLiteral("развёртка --time-base 0.1 мс/дел: экран (0.6 мс) "
                           "короче фазы радиоимпульса и не показывает скачков; "
                           "возможны 0.25, 0.5, 1, 1.5"));
    }
    settings.timeBasePosition = TimeBaseOption(options, 2);
    const double margin = options.has(kMargin)
                              ? ParseReal(kMargin, options.value(kMargin), kLowestMargin,
                                          kHighestMargin, QStringLiteral("допуск, дБ"))
                              : 1.0;
    std::vector<DeviceTiming> timings;
    for (const model::DeviceKind device : devices) {
        timings.push_back(MeasureTiming(device, settings, margin));
    }
    out << TimingReport(timings, settings, margin);
    return kExitOk;
}

int SnrCommand(const QStringList& arguments, QTextStream& out) {
    Options options(QStringLiteral("snr"), {kLevel});
    if (options.parse(arguments)) {
        out << Text(kSnrHelp);
        return kExitOk;
    }
    out << SnrReport(MeasureSnr(LevelOption(options, kLevel, 0)));
    return kExitOk;
}

}  // namespace

int RunLab(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const bool comma = arguments.contains(QStringLiteral("--decimal-comma"));
    QLocale::setDefault(comma ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());

    QStringList rest = arguments;
    rest.removeAll(QStringLiteral("--decimal-comma"));
    const QString hint =
        QStringLiteral("Справка: ") + QLatin1String(kProgram) + QStringLiteral(" --help");
    if (rest.isEmpty()) {
        err << kProgram
            << QStringLiteral(
                   ": не указана команда: characteristic, scope, timing "
                   "или snr\n")
            << hint << '\n';
        return kExitUsage;
    }
    const QString command = rest.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        (command == QLatin1String("help") && rest.isEmpty())) {
        out << Text(kMainHelp);
        return kExitOk;
    }
    if (command == QLatin1String("--version")) {
        out << kProgram << ' ' << VETREL_VERSION << '\n';
        return kExitOk;
    }
    QString commandHint = hint;
    try {
        using Runner = int (*)(const QStringList&, QTextStream&);
        const QMap<QString, Runner> commands = {
            {QStringLiteral("characteristic"), &CharacteristicCommand},
            {QStringLiteral("scope"), &ScopeCommand},
            {QStringLiteral("timing"), &TimingCommand},
            {QStringLiteral("snr"), &SnrCommand},
        };
        if (command == QLatin1String("help")) {
            const QString topic = rest.first();
            if (!commands.contains(topic)) {
                throw UsageError(QStringLiteral("неизвестная команда «") + topic +
                                 QStringLiteral("»"));
            }
            return commands.value(topic)({QStringLiteral("--help")}, out);
        }
        if (!commands.contains(command)) {
            throw UsageError(QStringLiteral("неизвестная команда «") + command +
                             QStringLiteral("»; возможны: characteristic, scope, timing, snr"));
        }
        commandHint = QStringLiteral("Справка: ") + QLatin1String(kProgram) + QLatin1Char(' ') +
                      command + QStringLiteral(" --help");
        return commands.value(command)(rest, out);
    } catch (const UsageError& e) {
        out.flush();
        err << kProgram << QStringLiteral(": ошибка: ") << e.message() << '\n'
            << commandHint << '\n';
        return kExitUsage;
    } catch (const OutputError& e) {
        out.flush();
        err << kProgram << QStringLiteral(": ошибка: ") << e.message() << '\n';
        return kExitOutputFailed;
    }
}

}  // namespace vetrel::lab
