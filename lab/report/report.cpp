// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/report/report.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "lab/figures/annotated_screen.h"
#include "lab/figures/plot.h"
#include "lab/report/layout.h"
#include "platform/number_text.h"
#include "screen/readouts.h"

#ifndef VETREL_VERSION
#error "VETREL_VERSION, the program's version, comes from the build (lab/CMakeLists.txt)"
#endif

namespace vetrel::lab {

namespace {

// The exercise's generator frequency for every item, Hz.
constexpr std::int32_t kExerciseFrequency = 8000;

QString Num(double value, int decimals) {
    const double step = std::pow(10.0, decimals);
    return platform::FloatToStr(std::nearbyint(value * step) / step);
}

QString Db(double value) {
    return Num(value, 2);
}

BenchSettings Exercise(model::DeviceKind device, model::SignalMode signal, std::int32_t threshold) {
    BenchSettings s;
    s.device = device;
    s.signal = signal;
    s.threshold = threshold;
    s.frequency = kExerciseFrequency;
    return s;
}

LimiterAnswer AnswerLimiter(std::int32_t threshold) {
    LimiterAnswer a;
    a.characteristic = BuildCharacteristic(Exercise(model::dkLimiter, model::smSine, threshold),
                                           LevelSweep(-20, 20, 1));
    const auto& rows = a.characteristic.rows;
    // Read as the readouts show the levels, to 0.01 dB.
    auto limited = [](const CharacteristicRow& r) {
        return std::nearbyint(r.outputLevel * 100) < std::nearbyint(r.generatorLevel * 100.0);
    };
    const auto first = std::find_if(rows.begin(), rows.end(), limited);
    a.limits = first != rows.end();
    if (!a.limits) {
        return a;
    }
    a.limitsEverywhere = first == rows.begin();
    const CharacteristicRow& knee = a.limitsEverywhere ? *first : *(first - 1);
    a.knee = knee.generatorLevel;
    a.nominalLevel = knee.outputLevel;
    a.nominalVoltage = knee.outputVoltage;
    a.inputRange = rows.back().generatorLevel - knee.generatorLevel;
    a.outputBand = rows.back().outputLevel - knee.outputLevel;
    return a;
}

CompanderAnswer AnswerCompander(std::int32_t threshold) {
    CompanderAnswer a;
    a.compressor = BuildCharacteristic(Exercise(model::dkCompressor, model::smSine, threshold),
                                       LevelSweep(0, -40, 1));
    a.expander = BuildCharacteristic(Exercise(model::dkExpander, model::smSine, threshold),
                                     LevelSweep(0, -20, 1));
    auto span = [](const Characteristic& c, bool output) {
        const CharacteristicRow& top = c.rows.front();
        const CharacteristicRow& bottom = c.rows.back();
        return output ? top.outputLevel - bottom.outputLevel
                      : double(top.generatorLevel - bottom.generatorLevel);
    };
    a.compressorInputRange = span(a.compressor, false);
    a.expanderInputRange = span(a.expander, false);
    a.dc = span(a.compressor, true);
    a.dp = span(a.expander, true);
    a.compressionRatio = a.compressorInputRange / a.dc;
    a.expansionRatio = a.dp / a.expanderInputRange;
    return a;
}

// The finest sensitivity at which the whole trace stays on the screen.
int SensitivityFor(BenchSettings settings) {
    for (int position = 1; position < 3; ++position) {
        settings.sensitivityPosition = position;
        const ScopeShot shot = RunScope(settings, kReportRedraws);
        const bool fits =
            std::all_of(shot.points.begin(), shot.points.end(),
                        [](const TracePoint& p) { return p.row >= 0 && p.row < kScreenHeight; });
        if (fits) {
            return position;
        }
    }
    return 3;
}

PulseAnswer AnswerPulse(std::int32_t threshold) {
    PulseAnswer a;
    const std::int32_t level = std::min(threshold + 10, kHighestLevel);
    a.pulseSettings = Exercise(model::dkOff, model::smRadioPulse, threshold);
    a.limiterSettings = Exercise(model::dkLimiter, model::smRadioPulse, threshold);
    a.limiterSettings.level = level;
    a.clipperSettings = Exercise(model::dkPeakClipper, model::smRadioPulse, threshold);
    a.clipperSettings.level = level;
    a.limiterSettings.sensitivityPosition = SensitivityFor(a.limiterSettings);
    a.clipperSettings.sensitivityPosition = SensitivityFor(a.clipperSettings);
    a.pulse = RunScope(a.pulseSettings, kReportRedraws);
    a.limiter = RunScope(a.limiterSettings, kReportRedraws);
    a.clipper = RunScope(a.clipperSettings, kReportRedraws);
    const model::BenchState& bench = a.pulse.bench;
    a.fillFrequency = bench.Frequency;
    a.periodsPerDiv = bench.Frequency * bench.TimePerDiv / 1000.0;
    a.duration = bench.PulsePeriod / 2;
    a.durationDivs = a.duration / bench.TimePerDiv;
    a.repetition = bench.PulsePeriod;
    a.timing = MeasureTiming(model::dkLimiter, a.limiterSettings, a.margin);
    return a;
}

std::vector<QStringList> CharacteristicRows(const Characteristic& c) {
    std::vector<QStringList> rows;
    for (const CharacteristicRow& r : c.rows) {
        rows.push_back({QString::number(r.generatorLevel), screen::LevelReadout(r.outputLevel),
                        screen::VoltageReadout(r.outputVoltage)});
    }
    return rows;
}

const QStringList kCharacteristicHeader = {QStringLiteral("Lвх, дБ"), QStringLiteral("Lвых, дБ"),
                                           QStringLiteral("Uвых, В")};

// Terms and their definitions, one paragraph each, in the order given; the texts are HTML.
QString Definitions(std::initializer_list<std::pair<const char*, const char*>> terms) {
    QString html;
    for (const auto& [term, text] : terms) {
        html += Definition(QString::fromUtf8(term), QString::fromUtf8(text));
    }
    return html;
}

QImage PlotImage(const std::vector<Characteristic>& curves, QSize size) {
    return RenderImage(size, kFigureScale,
                       [&](Painter& p) { DrawCharacteristics(p, curves, size); });
}

QImage ScopeImage(const BenchSettings& settings, const ScopeShot& shot, const QString& title) {
    return RenderImage(kAnnotatedSize, kFigureScale, [&](Painter& p) {
        DrawAnnotatedScreen(p, settings, kReportRedraws, shot, title);
    });
}

QString TitleBlock(const Report& r) {
    QString html = QStringLiteral(
        "<h1 align=\"center\">Исследование автоматических регуляторов уровня</h1>\n"
        "<p align=\"center\">Лабораторная работа на стенде Vetrel. "
        "Ответы к разделу 3 «Порядок выполнения работы»</p>\n");
    html += QStringLiteral(
                "<table cellpadding=\"4\" style=\"margin: 8px 0;\">"
                "<tr><td>Группа:</td><td>") +
            Blank(r.settings.group) + QStringLiteral("</td></tr><tr><td>Студент:</td><td>") +
            Blank(r.settings.student) +
            QStringLiteral(
                "</td></tr><tr><td>Дата:</td><td>________________________</td></tr>"
                "</table>\n");
    html += Paragraph(
        QStringLiteral("Все величины сняты на модели стенда (vetrel-lab ") +
        QLatin1String(VETREL_VERSION) +
        QStringLiteral(") так, как их снимает студент: с настройками, названными в каждом пункте, "
                       "по показаниям индикаторов «уровень на выходе, дБ» и «напряжение на "
                       "выходе, В» и по экрану осциллографа. Уровни — в децибелах относительно ") +
        platform::FloatToStr(0.775) + QStringLiteral(" В. Порог регуляторов: ") +
        QString::number(r.settings.threshold) + QStringLiteral(" дБ."));
    return html;
}

QString Item31Text(const Report& r) {
    const LimiterAnswer& a = r.limiter;
    QString html = QStringLiteral("<h2>3.1. Исследование работы ограничителя уровня</h2>\n");
    html += Settings(QStringLiteral("ограничитель уровня, синус ") +
                     QString::number(kExerciseFrequency) + QStringLiteral(" Гц, порог ") +
                     QString::number(r.settings.threshold) +
                     QStringLiteral(" дБ; уровень ГЗЧ от -20 до +20 дБ через 1 дБ"));
    html += Table(kCharacteristicHeader, CharacteristicRows(a.characteristic), 3);
    html += Definitions({{"Uвых.ном.",
                          "номинальное выходное напряжение: напряжение на выходе в точке излома "
                          "характеристики, где начинается ограничение (наибольший входной уровень, "
                          "при котором уровень на выходе ещё равен уровню на входе). Выше излома "
                          "уровень на выходе растёт вчетверо медленнее входного."},
                         {"D",
                          "диапазон ограничения: диапазон входных уровней, в котором "
                          "выходной уровень остаётся в полосе d, — от точки излома "
                          "до верхнего предела измерений (+20 дБ)."},
                         {"d",
                          "полоса выходных уровней в диапазоне D: разность уровней "
                          "на выходе при +20 дБ и в точке излома."}});
    if (!a.limits) {
        html += Result(QStringLiteral("В диапазоне от -20 до +20 дБ ограничитель не срабатывает: "
                                      "порог ") +
                       QString::number(r.settings.threshold) +
                       QStringLiteral(" дБ не ниже верхнего предела; Uвых.ном., D и d по "
                                      "этим измерениям не определяются."));
        return html;
    }
    if (a.limitsEverywhere) {
        html += Paragraph(QStringLiteral(
            "Порог ниже нижнего предела измерений: ограничение идёт во всём диапазоне, за точку "
            "излома взят нижний предел, -20 дБ."));
    }
    html += Result(QStringLiteral("Точка излома: Lвх = ") + QString::number(a.knee) +
                   QStringLiteral(" дБ; Uвых.ном. = ") + screen::VoltageReadout(a.nominalVoltage) +
                   QStringLiteral(" В (") + Db(a.nominalLevel) + QStringLiteral(" дБ)"));
    html += Result(QStringLiteral("D = 20 − (") + QString::number(a.knee) + QStringLiteral(") = ") +
                   Db(a.inputRange) + QStringLiteral(" дБ; d = ") +
                   Db(a.characteristic.rows.back().outputLevel) + QStringLiteral(" − (") +
                   Db(a.nominalLevel) + QStringLiteral(") = ") + Db(a.outputBand) +
                   QStringLiteral(" дБ; D / d = ") + Num(a.inputRange / a.outputBand, 2));
    return html;
}

QString Item31(const Report& r, const ImageSource& source) {
    QString html = Item31Text(r);
    html += Figure(source, PlotImage({r.limiter.characteristic}, QSize(800, 560)), 440,
                   QStringLiteral("Рис. 1. Амплитудная характеристика ограничителя уровня "
                                  "(одинаковый масштаб дБ по обеим осям)"));
    return html;
}

QString Item32(const Report& r, const ImageSource& source) {
    const CompanderAnswer& a = r.compander;
    QString html = QStringLiteral(
        "<h2 style=\"page-break-before: always;\">3.2. Исследование работы сжимателя, "
        "расширителя и компандера</h2>\n");
    html += Settings(QStringLiteral("синус ") + QString::number(kExerciseFrequency) +
                     QStringLiteral(" Гц; сжиматель: уровень ГЗЧ от 0 до -40 дБ, расширитель: от "
                                    "0 до -20 дБ, через 1 дБ"));
    html += QStringLiteral("<p><b>Сжиматель (компрессор)</b></p>\n") +
            Table(kCharacteristicHeader, CharacteristicRows(a.compressor), 3);
    html += QStringLiteral("<p><b>Расширитель (экспандер)</b></p>\n") +
            Table(kCharacteristicHeader, CharacteristicRows(a.expander), 3);
    html += Definitions({{"dc",
                          "динамический диапазон сигнала на выходе сжимателя: "
                          "разность уровней на выходе при наибольшем (0 дБ) и "
                          "наименьшем (-40 дБ) уровне на входе."},
                         {"dp",
                          "то же на выходе расширителя, для входных уровней от 0 до "
                          "-20 дБ."},
                         {"Коэффициент сжатия",
                          "отношение диапазона уровней на входе к диапазону на "
                          "выходе: Kсж = Dвх / dc; коэффициент расширения — обратное "
                          "отношение: Kр = dp / Dвх (оба в децибелах)."}});
    html += Result(QStringLiteral("dc = ") + Db(a.dc) + QStringLiteral(" дБ при Dвх = ") +
                   Db(a.compressorInputRange) + QStringLiteral(" дБ; Kсж = ") +
                   Db(a.compressorInputRange) + QStringLiteral(" / ") + Db(a.dc) +
                   QStringLiteral(" = ") + Num(a.compressionRatio, 2));
    html += Result(QStringLiteral("dp = ") + Db(a.dp) + QStringLiteral(" дБ при Dвх = ") +
                   Db(a.expanderInputRange) + QStringLiteral(" дБ; Kр = ") + Db(a.dp) +
                   QStringLiteral(" / ") + Db(a.expanderInputRange) + QStringLiteral(" = ") +
                   Num(a.expansionRatio, 2));
    html += Figure(source, PlotImage({a.compressor, a.expander}, QSize(800, 700)), 400,
                   QStringLiteral("Рис. 2. Амплитудные характеристики сжимателя и расширителя "
                                  "(одинаковый масштаб дБ по обеим осям)"));
    return html;
}

QString ScopeSettingsText(const BenchSettings& s, const ScopeShot& shot) {
    return ScopeSettingsLine(s) + QStringLiteral("; развёртка ") +
           platform::FloatToStr(shot.bench.TimePerDiv) + QStringLiteral(" мс/дел, ") +
           platform::FloatToStr(shot.bench.VoltsPerDiv) + QStringLiteral(" В/дел");
}

QString StepText(const std::optional<StepTiming>& step) {
    if (!step) {
        return QStringLiteral("не определяется на этом экране");
    }
    return Num(step->duration, 4) + QStringLiteral(" мс (скачок при ") + Num(step->stepTime, 4) +
           QStringLiteral(" мс, огибающая в допуске с ") + Num(step->reachedTime, 4) +
           QStringLiteral(" мс)");
}

QString Item33(const Report& r, const ImageSource& source) {
    const PulseAnswer& a = r.pulse;
    QString html = QStringLiteral(
        "<h2 style=\"page-break-before: always;\">3.3. Определение временных параметров "
        "ограничителя максимальных уровней</h2>\n");
    html += Settings(ScopeSettingsText(a.pulseSettings, a.pulse));
    html += Figure(source, ScopeImage(a.pulseSettings, a.pulse, QStringLiteral("Радиоимпульс")),
                   360, QStringLiteral("Рис. 3. Радиоимпульс (без регулятора)"));
    html += Paragraph(QStringLiteral(
        "Радиоимпульс стенда — синус, амплитуда которого каждую миллисекунду сменяется с полной "
        "на половинную (скачок на 6 дБ) и обратно. Частота заполнения — частота синуса внутри "
        "импульса, отсчитывается по числу периодов на деление развёртки; длительность "
        "импульса — время, в течение которого держится полная амплитуда, в делениях развёртки."));
    html += Result(QStringLiteral("Частота заполнения: ") + Num(a.periodsPerDiv, 2) +
                   QStringLiteral(" периода на деление ") +
                   platform::FloatToStr(a.pulse.bench.TimePerDiv) + QStringLiteral(" мс: f = ") +
                   Num(a.fillFrequency, 0) + QStringLiteral(" Гц"));
    html += Result(QStringLiteral("Длительность импульса: ") + Num(a.durationDivs, 2) +
                   QStringLiteral(" деления: τ = ") + Num(a.duration, 4) +
                   QStringLiteral(" мс; период повторения ") + Num(a.repetition, 4) +
                   QStringLiteral(" мс"));
    html += Settings(ScopeSettingsText(a.limiterSettings, a.limiter));
    html += Figure(source,
                   ScopeImage(a.limiterSettings, a.limiter,
                              QStringLiteral("Отклик инерционного ограничителя")),
                   360, QStringLiteral("Рис. 4. Отклик ограничителя уровня на радиоимпульс"));
    html += Settings(ScopeSettingsText(a.clipperSettings, a.clipper));
    html += Figure(source,
                   ScopeImage(a.clipperSettings, a.clipper, QStringLiteral("Отклик пикосрезателя")),
                   360,
                   QStringLiteral("Рис. 5. Отклик пикосрезателя на радиоимпульс: вершины "
                                  "срезаны без инерции"));
    QString definition = TimingDefinition(a.margin, a.limiter.bench.TimePerDiv);
    definition.replace(QLatin1Char('\n'), QLatin1Char(' '));
    html += Paragraph(Escaped(definition.trimmed()));
    if (!a.timing.settles) {
        html += Result(
            QStringLiteral("Ограничитель не регулирует: уровень генератора не выше порога, времени "
                           "срабатывания нет."));
    } else {
        html +=
            Result(QStringLiteral("Время срабатывания ограничителя: ") + StepText(a.timing.attack));
        html += Result(QStringLiteral("Время восстановления: ") + StepText(a.timing.recovery));
    }
    return html;
}

QString Item34(const Report& r) {
    const SnrMeasurement& m = r.snr;
    QString html = QStringLiteral(
        "<h2 style=\"page-break-before: always;\">3.4. Определение выигрыша при использовании "
        "компандерной системы</h2>\n");
    html += Settings(QStringLiteral("ГЗЧ выключен, генератор шума включён; затем генератор шума "
                                    "выключен, ГЗЧ: синус ") +
                     QString::number(kExerciseFrequency) + QStringLiteral(" Гц, ") +
                     QString::number(m.level) + QStringLiteral(" дБ"));
    html += Table(
        {QStringLiteral("Измерение"), QStringLiteral("Напряжение, В")},
        {{QStringLiteral("Uш — шум без компандера"), screen::VoltageReadout(m.noiseWithout)},
         {QStringLiteral("Uш.к — шум с компандерной системой"),
          screen::VoltageReadout(m.noiseWith)},
         {QStringLiteral("Uс — сигнал на выходе ГЗЧ"), screen::VoltageReadout(m.signalGenerator)},
         {QStringLiteral("Uс.к — сигнал на выходе компандерной системы"),
          screen::VoltageReadout(m.signalCompander)}});
    html += Definitions({{"Отношение сигнал/шум",
                          "ψ = 20 lg(Uс / Uш), дБ: без компандера по напряжениям "
                          "на выходе ГЗЧ и шума канала, с компандером — по "
                          "напряжениям на выходе компандерной системы."},
                         {"Выигрыш",
                          "разность отношений сигнал/шум с компандерной системой и "
                          "без неё: В = ψк − ψ, дБ."}});
    html += Result(QStringLiteral("ψ = 20 lg(") + screen::VoltageReadout(m.signalGenerator) +
                   QStringLiteral(" / ") + screen::VoltageReadout(m.noiseWithout) +
                   QStringLiteral(") = ") + Db(m.ratioWithout) + QStringLiteral(" дБ"));
    html += Result(QStringLiteral("ψк = 20 lg(") + screen::VoltageReadout(m.signalCompander) +
                   QStringLiteral(" / ") + screen::VoltageReadout(m.noiseWith) +
                   QStringLiteral(") = ") + Db(m.ratioWith) + QStringLiteral(" дБ"));
    html += Result(QStringLiteral("Выигрыш: В = ") + Db(m.ratioWith) + QStringLiteral(" − ") +
                   Db(m.ratioWithout) + QStringLiteral(" = ") + Db(m.gain) + QStringLiteral(" дБ"));
    return html;
}

const QString kReportTitle =
    QStringLiteral("Исследование автоматических регуляторов уровня: ответы");

QString Body(const Report& r, const ImageSource& source) {
    return TitleBlock(r) + Item31(r, source) + Item32(r, source) + Item33(r, source) + Item34(r);
}

}  // namespace

Report BuildReport(const ReportSettings& settings) {
    Report r;
    r.settings = settings;
    r.limiter = AnswerLimiter(settings.threshold);
    r.compander = AnswerCompander(settings.threshold);
    r.pulse = AnswerPulse(settings.threshold);
    r.snr = MeasureSnr(0);
    return r;
}

QByteArray ReportHtml(const Report& report) {
    return HtmlDocument(kReportTitle,
                        [&](const ImageSource& source) { return Body(report, source); });
}

QByteArray ReportPdf(const Report& report) {
    return PdfDocument(kReportTitle,
                       QStringLiteral("Исследование автоматических регуляторов уровня"),
                       [&](const ImageSource& source) { return Body(report, source); });
}

}  // namespace vetrel::lab
