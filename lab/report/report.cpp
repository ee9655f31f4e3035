// SPDX-License-Identifier: GPL-3.0-or-later
// The key's content: the answers of each item as text, tables and figures, in blocks that
// layout.cpp puts on pages.
#include "lab/report/report.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "lab/figures/annotated_screen.h"
#include "lab/figures/plot.h"
#include "lab/measurements/characteristic.h"
#include "lab/measurements/timing.h"
#include "lab/report/layout.h"
#include "platform/number_text.h"

#ifndef VETREL_VERSION
#error "VETREL_VERSION, the program's version, comes from the build (lab/CMakeLists.txt)"
#endif

namespace vetrel::lab {

namespace {

const char* const kTitle = "Исследование автоматических регуляторов уровня";

// The figures' nominal sizes: drawn at the text's width (669 units) their smallest text of 13
// units comes out at 10 pt, and a figure may shrink by a fifth before it falls under 8 pt.
constexpr QSize kLimitingPlot(640, 460);
constexpr QSize kRangePlot(640, 560);

// ---- Characteristics ----

// A characteristic of the answers as the plot takes it: the plot reads the generator's level and
// the output level only (the radio pulse's low phase, which the answers do not hold, is no
// part of a sine's characteristic).
Characteristic Curve(const CharacteristicAnswer& a) {
    Characteristic c{a.settings, {}};
    for (const CharacteristicPoint& p : a.points) {
        c.rows.push_back({p.input, p.input, p.output.value, p.output.value, p.voltage.value});
    }
    return c;
}

// A named table of a characteristic, the name kept with it.
std::vector<Block> CharacteristicTable(const QString& name, const CharacteristicAnswer& a) {
    std::vector<QStringList> rows;
    for (const CharacteristicPoint& p : a.points) {
        rows.push_back({QString::number(p.input), p.output.Text(), p.voltage.Text()});
    }
    return {Paragraph(QStringLiteral("<b>") + Escaped(name) + QStringLiteral("</b>"), true),
            Text(Table(
                {QStringLiteral("Lвх, дБ"), QStringLiteral("Lвых, дБ"), QStringLiteral("Uвых, В")},
                rows, 3))};
}

// The compander with the noise generator off and on, side by side: the same input levels.
std::vector<Block> CompanderTable(const CharacteristicAnswer& quiet,
                                  const CharacteristicAnswer& noisy) {
    std::vector<QStringList> rows;
    for (std::size_t i = 0; i < quiet.points.size() && i < noisy.points.size(); ++i) {
        const CharacteristicPoint& q = quiet.points[i];
        const CharacteristicPoint& n = noisy.points[i];
        rows.push_back({QString::number(q.input), q.output.Text(), q.voltage.Text(),
                        n.output.Text(), n.voltage.Text()});
    }
    return {Paragraph(QStringLiteral("<b>Компандер</b> — с выключенным и с включённым "
                                     "генератором шума"),
                      true),
            Text(Table(
                {QStringLiteral("Lвх, дБ"), QStringLiteral("Lвых, дБ"), QStringLiteral("Uвых, В"),
                 QStringLiteral("Lвых с шумом, дБ"), QStringLiteral("Uвых с шумом, В")},
                rows, 2))};
}

Block Plot(std::vector<CharacteristicAnswer> answers, QSize size) {
    std::vector<Characteristic> curves;
    for (const CharacteristicAnswer& a : answers) {
        curves.push_back(Curve(a));
    }
    return Figure(size, [curves, size](Painter& p) { DrawCharacteristics(p, curves, size); });
}

QString Db(const Quantity& q) {
    return q.Text();
}

// ---- The items ----

std::vector<Block> TitleBlock(const Report& r) {
    return {
        Text(QStringLiteral("<h1 align=\"center\">") + QString::fromUtf8(kTitle) +
             QStringLiteral("</h1>\n<p align=\"center\">Лабораторная работа на стенде Vetrel. "
                            "Ответы к разделу 3 «Порядок выполнения работы»</p>\n")),
        Text(QStringLiteral("<table cellpadding=\"4\"><tr><td>Группа:</td><td>") +
             Blank(r.settings.group) + QStringLiteral("</td></tr><tr><td>Студент:</td><td>") +
             Blank(r.settings.student) +
             QStringLiteral("</td></tr><tr><td>Дата:</td><td>________________________</td></tr>"
                            "</table>\n")),
        Paragraph(
            QStringLiteral("Все величины сняты на модели стенда (vetrel-lab ") +
            QLatin1String(VETREL_VERSION) +
            QStringLiteral(") так, как их снимает студент: с настройками, названными в каждом "
                           "пункте, по показаниям индикаторов «уровень на выходе, дБ» и "
                           "«напряжение на выходе, В» и по экрану осциллографа. Уровни — в "
                           "децибелах относительно ") +
            platform::FloatToStr(0.775) + QStringLiteral(" В. Порог регуляторов: ") +
            QString::number(r.settings.threshold) +
            QStringLiteral(" дБ. Показания индикаторов верны до половины последней цифры; у "
                           "производных величин указан допуск, в котором значение студента "
                           "верно.")),
    };
}

QString KneeText(const LimitingParameters& p) {
    return QStringLiteral("точка излома: Lвх = ") + QString::number(p.knee) +
           QStringLiteral(" дБ; Uвых.ном. = ") + p.nominalVoltage.Text() + QStringLiteral(" В (") +
           Db(p.nominalLevel) + QStringLiteral(" дБ)");
}

std::vector<Block> LimitingResults(const Answers& a) {
    const LimitingParameters& l = a.limiting;
    const LimitingParameters& c = a.clipping;
    if (!l.limits) {
        return {Result(QStringLiteral("В диапазоне от -20 до +20 дБ ограничитель и пикосрезатель "
                                      "не срабатывают: порог ") +
                       QString::number(a.threshold) +
                       QStringLiteral(" дБ не ниже верхнего предела; Uвых.ном., D и d по этим "
                                      "измерениям не определяются."))};
    }
    std::vector<Block> blocks;
    if (l.limitsEverywhere) {
        blocks.push_back(Paragraph(QStringLiteral(
            "Порог ниже нижнего предела измерений: ограничение идёт во всём диапазоне, за точку "
            "излома взят нижний предел, -20 дБ.")));
    }
    QString knee = KneeText(l);
    knee[0] = knee[0].toUpper();
    blocks.push_back(Result(QStringLiteral("Ограничитель уровня. ") + knee));
    blocks.push_back(Result(
        QStringLiteral("D = 20 − (") + QString::number(l.knee) + QStringLiteral(") = ") +
        Db(l.inputRange) + QStringLiteral(" дБ; d = ") + a.limiter.points.back().output.Text() +
        QStringLiteral(" − (") + Db(l.nominalLevel) + QStringLiteral(") = ") + Db(l.outputBand) +
        QStringLiteral(" дБ; D / d = ") + (l.ratio ? l.ratio->Text() : QStringLiteral("—")) +
        (l.ratio ? QStringLiteral(" (± ") + l.ratio->ToleranceText() + QStringLiteral(")")
                 : QString())));
    if (c.limits) {
        blocks.push_back(
            Result(QStringLiteral("Пикосрезатель: ") + KneeText(c) + QStringLiteral("; D = ") +
                   Db(c.inputRange) + QStringLiteral(" дБ; d = ") + Db(c.outputBand) +
                   (c.ratio ? QStringLiteral(" дБ; D / d = ") + c.ratio->Text()
                            : QStringLiteral(" дБ: выше порога уровень на выходе не растёт вовсе, "
                                             "срез без запаса (D / d не ограничено)"))));
    }
    return blocks;
}

std::vector<Block> Item31(const Report& r) {
    const Answers& a = r.answers;
    std::vector<Block> blocks = {
        Heading(QStringLiteral("3.1. Исследование работы ограничителя уровня")),
        Settings(QStringLiteral("синус ") + QString::number(kExerciseFrequency) +
                 QStringLiteral(" Гц, порог ") + QString::number(a.threshold) +
                 QStringLiteral(" дБ; уровень ГЗЧ от -20 до +20 дБ через 1 дБ; ограничитель "
                                "уровня, затем пикосрезатель (п. 2.1 задания)"))};
    Append(blocks, CharacteristicTable(QStringLiteral("Ограничитель уровня"), a.limiter));
    Append(blocks, CharacteristicTable(QStringLiteral("Пикосрезатель"), a.clipper));
    Append(blocks,
           Definitions({{"Uвых.ном.",
                         "номинальное выходное напряжение: напряжение на выходе в точке излома "
                         "характеристики, где начинается ограничение (наибольший входной "
                         "уровень, при котором уровень на выходе ещё равен уровню на входе). "
                         "Выше излома уровень на выходе ограничителя растёт вчетверо медленнее "
                         "входного, у пикосрезателя не растёт вовсе."},
                        {"D",
                         "диапазон ограничения: диапазон входных уровней, в котором выходной "
                         "уровень остаётся в полосе d, — от точки излома до верхнего предела "
                         "измерений (+20 дБ)."},
                        {"d",
                         "полоса выходных уровней в диапазоне D: разность уровней на выходе при "
                         "+20 дБ и в точке излома."}}));
    Append(blocks, LimitingResults(a));
    blocks.push_back(Plot({a.limiter, a.clipper}, kLimitingPlot));
    blocks.push_back(Caption(QStringLiteral(
        "Рис. 1. Амплитудные характеристики ограничителя уровня и пикосрезателя (одинаковый "
        "масштаб дБ по обеим осям)")));
    return blocks;
}

std::vector<Block> Item32(const Report& r) {
    const Answers& a = r.answers;
    std::vector<Block> blocks = {
        Heading(QStringLiteral("3.2. Исследование работы сжимателя, расширителя и компандера")),
        Settings(QStringLiteral("синус ") + QString::number(kExerciseFrequency) +
                 QStringLiteral(" Гц; сжиматель и компандер: уровень ГЗЧ от 0 до -40 дБ, "
                                "расширитель: от 0 до -20 дБ, через 1 дБ; компандер — с "
                                "выключенным и с включённым генератором шума"))};
    Append(blocks, CharacteristicTable(QStringLiteral("Сжиматель (компрессор)"), a.compressor));
    Append(blocks, CharacteristicTable(QStringLiteral("Расширитель (экспандер)"), a.expander));
    Append(blocks, CompanderTable(a.compander, a.companderNoise));
    Append(blocks, Definitions({{"dc",
                                 "динамический диапазон сигнала на выходе сжимателя: разность "
                                 "уровней на выходе при наибольшем (0 дБ) и наименьшем (-40 дБ) "
                                 "уровне на входе."},
                                {"dp",
                                 "то же на выходе расширителя, для входных уровней от 0 до "
                                 "-20 дБ."},
                                {"Коэффициент сжатия",
                                 "отношение диапазона уровней на входе к диапазону на выходе: "
                                 "Kсж = Dвх / dc; коэффициент расширения — обратное отношение: "
                                 "Kр = dp / Dвх (оба в децибелах)."}}));
    const RangeParameters& c = a.compression;
    const RangeParameters& e = a.expansion;
    blocks.push_back(
        Result(QStringLiteral("dc = ") + Db(c.outputRange) + QStringLiteral(" дБ при Dвх = ") +
               Db(c.inputRange) + QStringLiteral(" дБ; Kсж = ") + Db(c.inputRange) +
               QStringLiteral(" / ") + Db(c.outputRange) + QStringLiteral(" = ") + c.ratio.Text() +
               QStringLiteral(" (± ") + c.ratio.ToleranceText() + QStringLiteral(")")));
    blocks.push_back(
        Result(QStringLiteral("dp = ") + Db(e.outputRange) + QStringLiteral(" дБ при Dвх = ") +
               Db(e.inputRange) + QStringLiteral(" дБ; Kр = ") + Db(e.outputRange) +
               QStringLiteral(" / ") + Db(e.inputRange) + QStringLiteral(" = ") + e.ratio.Text() +
               QStringLiteral(" (± ") + e.ratio.ToleranceText() + QStringLiteral(")")));
    // The compander with the noise generator on: the output's floor, where the noise wins.
    const auto floor =
        std::min_element(a.companderNoise.points.begin(), a.companderNoise.points.end(),
                         [](const CharacteristicPoint& x, const CharacteristicPoint& y) {
                             return x.output.value < y.output.value;
                         });
    blocks.push_back(Result(
        QStringLiteral("Компандер: без шума уровень на выходе равен уровню на входе — сжатие "
                       "и расширение взаимно обратны; с генератором шума уровень на выходе не "
                       "опускается ниже ") +
        floor->output.Text() + QStringLiteral(" дБ (") + floor->voltage.Text() +
        QStringLiteral(" В): шум канала после расширения.")));
    blocks.push_back(Plot({a.compressor, a.expander, a.compander, a.companderNoise}, kRangePlot));
    blocks.push_back(Caption(QStringLiteral(
        "Рис. 2. Амплитудные характеристики сжимателя, расширителя и компандера (одинаковый "
        "масштаб дБ по обеим осям)")));
    return blocks;
}

QString ScopeSettingsText(const BenchSettings& s, const ScopeShot& shot) {
    return ScopeSettingsLine(s) + QStringLiteral("; развёртка ") +
           platform::FloatToStr(shot.bench.TimePerDiv) + QStringLiteral(" мс/дел, ") +
           platform::FloatToStr(shot.bench.VoltsPerDiv) + QStringLiteral(" В/дел");
}

Block Screen(const BenchSettings& settings, const ScopeShot& shot, const QString& title,
             std::vector<TimeMark> marks = {}) {
    const QSize size = AnnotatedSize(!marks.empty());
    return Figure(size, [settings, shot, title, marks](Painter& p) {
        DrawAnnotatedScreen(p, settings, kReportRedraws, shot, title, marks);
    });
}

// Where fig. 4 shows the attack and the recovery: from the step to the first column within
// the margin, as the timing measures them on the screen the figure shows.
std::vector<TimeMark> TimingMarks(const PulseAnswers& a) {
    const DeviceTiming t = MeasureTiming(model::dkLimiter, a.limiter, a.margin);
    std::vector<TimeMark> marks;
    if (t.attack) {
        marks.push_back({t.attack->stepTime, t.attack->reachedTime, QStringLiteral("tср")});
    }
    if (t.recovery) {
        marks.push_back({t.recovery->stepTime, t.recovery->reachedTime, QStringLiteral("tв")});
    }
    return marks;
}

QString TimeText(const std::optional<Quantity>& q) {
    if (!q) {
        return QStringLiteral("не определяется на этом экране");
    }
    return q->Text() + QStringLiteral(" ± ") + q->ToleranceText() +
           QStringLiteral(" мс (по модели ") +
           platform::FloatToStr(std::nearbyint(q->value * 10000) / 10000) + QStringLiteral(" мс)");
}

std::vector<Block> TimeBases(const PulseAnswers& a) {
    std::vector<QStringList> rows;
    std::vector<Block> notes;
    auto cell = [](const std::optional<Quantity>& q) {
        return q ? q->Text() : QStringLiteral("—");
    };
    for (const TimeBaseReading& t : a.timeBases) {
        QString attack = cell(t.attack);
        if (t.steadyAttack) {
            attack += QStringLiteral(" (на установившейся картине ") +
                      platform::FloatToStr(std::nearbyint(*t.steadyAttack * 100) / 100) +
                      QStringLiteral(")");
        }
        rows.push_back({platform::FloatToStr(t.timePerDiv), attack, cell(t.recovery),
                        t.serves ? QStringLiteral("да") : QStringLiteral("нет")});
        if (!t.note.isEmpty()) {
            notes.push_back(Paragraph(Escaped(platform::FloatToStr(t.timePerDiv) +
                                              QStringLiteral(" мс/дел: ") + t.note)));
        }
    }
    std::vector<Block> blocks = {
        Paragraph(QStringLiteral("Какие развёртки годятся для отсчёта времён (ограничитель, тот же "
                                 "уровень):"),
                  true),
        Text(Table({QStringLiteral("Развёртка, мс/дел"), QStringLiteral("Срабатывание, мс"),
                    QStringLiteral("Восстановление, мс"), QStringLiteral("Годится")},
                   rows))};
    Append(blocks, std::move(notes));
    return blocks;
}

std::vector<Block> Item33(const Report& r) {
    const PulseAnswers& a = r.answers.pulse;
    std::vector<Block> blocks = {
        Heading(QStringLiteral(
            "3.3. Определение временных параметров ограничителя максимальных уровней")),
        Paragraph(QStringLiteral(
            "Радиоимпульс стенда — синус, амплитуда которого каждую миллисекунду сменяется с "
            "полной на половинную (скачок на 6 дБ) и обратно. Частота заполнения — частота "
            "синуса внутри импульса, отсчитывается по числу периодов на деление развёртки; "
            "длительность импульса — время, в течение которого держится полная амплитуда, в "
            "делениях развёртки.")),
        Settings(ScopeSettingsText(a.pulse, r.pulse)),
        Screen(a.pulse, r.pulse, QStringLiteral("Радиоимпульс")),
        Caption(QStringLiteral("Рис. 3. Радиоимпульс (без регулятора)")),
        Result(QStringLiteral("Частота заполнения (рис. 3): ") + a.periodsPerDiv.Text() +
               QStringLiteral(" периода на деление ") +
               platform::FloatToStr(r.pulse.bench.TimePerDiv) + QStringLiteral(" мс: f = ") +
               a.fillFrequency.Text() + QStringLiteral(" Гц (± ") +
               a.fillFrequency.ToleranceText() +
               QStringLiteral(" Гц: периоды считаются по шести делениям до половины)")),
        Result(QStringLiteral("Длительность импульса (рис. 3): ") + a.durationDivs.Text() +
               QStringLiteral(" деления: τ = ") + a.duration.Text() +
               QStringLiteral(" мс; период повторения ") + a.repetition.Text() +
               QStringLiteral(" мс (± ") + a.duration.ToleranceText() +
               QStringLiteral(" мс: границы фаз видны по вершинам синуса)")),
        Settings(ScopeSettingsText(a.limiter, r.limiter)),
        Screen(a.limiter, r.limiter, QStringLiteral("Отклик инерционного ограничителя"),
               TimingMarks(a)),
        Caption(a.settles ? QStringLiteral(
                                "Рис. 4. Отклик ограничителя уровня на радиоимпульс; отмечено, "
                                "где отсчитываются время срабатывания tср (от скачка вверх) и "
                                "время восстановления tв (от скачка вниз)")
                          : QStringLiteral("Рис. 4. Отклик ограничителя уровня на радиоимпульс: "
                                           "уровень генератора не выше порога, ограничитель не "
                                           "регулирует")),
        Settings(ScopeSettingsText(a.clipper, r.clipper)),
        Screen(a.clipper, r.clipper, QStringLiteral("Отклик пикосрезателя")),
        // The clipper's level is 3 dB over the threshold where the panel allows it; at the
        // highest threshold it is the threshold itself, and nothing is cut.
        Caption(a.clipper.level > a.clipper.threshold
                    ? QStringLiteral("Рис. 5. Отклик пикосрезателя на радиоимпульс: вершины фазы "
                                     "полной амплитуды срезаны с первого же периода, без "
                                     "инерции; фаза половинной амплитуды ниже порога и проходит "
                                     "целиком")
                    : QStringLiteral("Рис. 5. Отклик пикосрезателя на радиоимпульс: уровень "
                                     "генератора не выше порога, срезать нечего")),
    };
    QString definition = TimingDefinition(a.margin, r.limiter.bench.TimePerDiv);
    definition.replace(QLatin1Char('\n'), QLatin1Char(' '));
    blocks.push_back(Paragraph(Escaped(definition.trimmed())));
    if (!a.settles) {
        blocks.push_back(
            Result(QStringLiteral("Ограничитель не регулирует: уровень генератора не выше порога, "
                                  "времени срабатывания нет.")));
        return blocks;
    }
    blocks.push_back(Paragraph(
        QStringLiteral("На экране огибающая видна по вершинам синуса, а они идут через ") +
        platform::FloatToStr(a.timeBases.front().peakSpacing) +
        QStringLiteral(" мс: времена даются с точностью до 0.01 мс, с допуском в шаг вершин и "
                       "столбец экрана.")));
    blocks.push_back(
        Result(QStringLiteral("Время срабатывания ограничителя (рис. 4): ") + TimeText(a.attack)));
    blocks.push_back(
        Result(QStringLiteral("Время восстановления (рис. 4): ") + TimeText(a.recovery)));
    Append(blocks, TimeBases(a));
    return blocks;
}

std::vector<Block> Item34(const Report& r) {
    const SnrAnswers& s = r.answers.snr;
    std::vector<Block> blocks = {
        Heading(QStringLiteral("3.4. Определение выигрыша при использовании компандерной "
                               "системы")),
        Settings(QStringLiteral("ГЗЧ выключен, генератор шума включён; затем генератор шума "
                                "выключен, ГЗЧ: синус ") +
                 QString::number(kExerciseFrequency) + QStringLiteral(" Гц, ") +
                 QString::number(s.level) + QStringLiteral(" дБ")),
        Paragraph(
            QStringLiteral(
                "Uш снимается с устройством «Отключено», Uш.к — с компандером. «Uс на выходе ГЗЧ» "
                "снимается с устройством «Отключено» (канал без регулятора, генератор шума "
                "выключен), Uс.к — с компандером."),
            true),
        Text(Table({QStringLiteral("Измерение"), QStringLiteral("Напряжение, В")},
                   {{QStringLiteral("Uш — шум без компандера"), s.noiseWithout.Text()},
                    {QStringLiteral("Uш.к — шум с компандерной системой"), s.noiseWith.Text()},
                    {QStringLiteral("Uс — сигнал на выходе ГЗЧ (устройство «Отключено»)"),
                     s.signalGenerator.Text()},
                    {QStringLiteral("Uс.к — сигнал на выходе компандерной системы"),
                     s.signalCompander.Text()}})),
    };
    Append(blocks, Definitions({{"Отношение сигнал/шум",
                                 "ψ = 20 lg(Uс / Uш), дБ: без компандера по напряжениям на "
                                 "выходе ГЗЧ и шума канала; с компандером ψк = 20 lg(Uс.к / "
                                 "Uш.к) — по напряжениям на выходе компандерной системы."},
                                {"Выигрыш",
                                 "разность отношений сигнал/шум с компандерной системой и без "
                                 "неё: В = ψк − ψ, дБ."}}));
    blocks.push_back(Result(QStringLiteral("ψ = 20 lg(") + s.signalGenerator.Text() +
                            QStringLiteral(" / ") + s.noiseWithout.Text() + QStringLiteral(") = ") +
                            Db(s.ratioWithout) + QStringLiteral(" дБ")));
    blocks.push_back(Result(QStringLiteral("ψк = 20 lg(") + s.signalCompander.Text() +
                            QStringLiteral(" / ") + s.noiseWith.Text() + QStringLiteral(") = ") +
                            Db(s.ratioWith) + QStringLiteral(" дБ")));
    blocks.push_back(Result(QStringLiteral("Выигрыш: В = ") + Db(s.ratioWith) +
                            QStringLiteral(" − ") + Db(s.ratioWithout) + QStringLiteral(" = ") +
                            Db(s.gain) + QStringLiteral(" дБ (± ") + s.gain.ToleranceText() +
                            QStringLiteral(")")));
    return blocks;
}

std::vector<Block> Blocks(const Report& r) {
    std::vector<Block> blocks = TitleBlock(r);
    Append(blocks, Item31(r));
    Append(blocks, Item32(r));
    Append(blocks, Item33(r));
    Append(blocks, Item34(r));
    return blocks;
}

QString DocumentTitle() {
    return QString::fromUtf8(kTitle) + QStringLiteral(": ответы");
}

}  // namespace

Report BuildReport(const ReportSettings& settings) {
    Report r;
    r.settings = settings;
    r.answers = ComputeAnswers(settings.threshold);
    const PulseAnswers& p = r.answers.pulse;
    r.pulse = RunScope(p.pulse, kReportRedraws);
    r.limiter = RunScope(p.limiter, kReportRedraws);
    r.clipper = RunScope(p.clipper, kReportRedraws);
    return r;
}

QByteArray ReportHtml(const Report& report) {
    return BlocksHtml(Blocks(report), DocumentTitle());
}

QByteArray ReportPdf(const Report& report) {
    return BlocksPdf(Blocks(report), DocumentTitle());
}

}  // namespace vetrel::lab
