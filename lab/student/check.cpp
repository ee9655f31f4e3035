// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/student/check.h"

#include <QString>

#include <cmath>
#include <utility>

#include "model/bench_state.h"
#include "platform/number_text.h"

namespace vetrel::lab::student {

namespace {

// The level readout shows "-inf" at or below this, dB.
constexpr double kInfiniteLevel = -200.0;
// The oscilloscope's graticule: six divisions across the screen.
constexpr double kScreenDivisions = 6;

std::string Std(const QString& text) {
    return text.toStdString();
}

// A number for a message, with the decimal separator the run writes (QLocale()'s).
std::string Shown(double value) {
    // Infinity is spelled out here, so a silent level prints as "-inf" and only finite numbers or
    // NaN reach the number formatter.
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // A negative zero compares equal to 0 and is replaced by plain 0.0, so a small negative number
    // that Rounded() brings to -0 is not printed with a minus sign.
    return Std(platform::FloatToStr(value == 0 ? 0.0 : value));
}

// Scales by a power of ten, rounds to a whole number and scales back: 0.7749 to 3 decimals becomes
// 774.9, then 775, then 0.775. nearbyint follows the current rounding mode, by default ties to
// even.
std::string Rounded(double value, int decimals) {
    const double step = std::pow(10.0, decimals);
    return Shown(std::nearbyint(value * step) / step);
}

// The difference given − expected with its sign, to the digits that show it.
std::string Difference(double difference, int decimals) {
    // Starts from the decimals of the expected value and adds digits while the difference would
    // round to zero, up to nine. A difference of 0.004 at 1 decimal gives 0.04, 0.4, then 4, so it
    // is shown with three digits as +0.004. Only the plus sign is added by hand, since a negative
    // number brings its own minus.
    int digits = decimals;
    while (digits < 9 && std::nearbyint(difference * std::pow(10.0, digits)) == 0) {
        ++digits;
    }
    return (difference > 0 ? "+" : "") + Rounded(difference, digits);
}

// A dimensionless quantity has an empty unit and gets no trailing space.
std::string WithUnit(const std::string& number, const std::string& unit) {
    return unit.empty() ? number : number + " " + unit;
}

std::string Where(const CellVerdict& c) {
    if (c.line == 0) {
        return {};
    }
    return "строка " + std::to_string(c.line) + ", столбец " + std::to_string(c.column);
}

// Returns a reference into `a`, which must outlive its use. An id that matches none of the names
// falls through to companderNoise, so a new characteristic needs its own branch here.
const CharacteristicAnswer& CurveAnswer(const Answers& a, const std::string& id) {
    if (id == "limiter") {
        return a.limiter;
    }
    if (id == "clipper") {
        return a.clipper;
    }
    if (id == "compressor") {
        return a.compressor;
    }
    if (id == "expander") {
        return a.expander;
    }
    if (id == "compander") {
        return a.compander;
    }
    return a.companderNoise;
}

// The time base's position on its switch (1..5) for a value in ms per division, 0 for none.
int TimeBasePosition(double timePerDiv) {
    for (int position = 1; position <= 5; ++position) {
        // The table is read from index 1, the numbering of the switch. The small tolerance lets a
        // value parsed from text match the table's constant without exact floating-point equality.
        if (std::fabs(timePerDiv - model::TimeBaseTable[position]) < 1e-9) {
            return position;
        }
    }
    return 0;
}

std::string TimeBaseList() {
    std::string list;
    for (int position = 1; position <= 5; ++position) {
        list += (position > 1 ? ", " : "") + Shown(model::TimeBaseTable[position]);
    }
    return list + " мс/дел";
}

// Judges one sheet against one set of answers and writes the outcome into a verdict owned by the
// caller. Each section is opened, its cells are registered through cell(), then compare() or
// fail() marks them, and the totals are counted at the end. run() adds to the verdict's lists and
// totals, so it must be called once, on a fresh verdict. The sheet, answers and verdict are held
// by reference and must outlive the object.
class Checker {
public:
    Checker(const Sheet& sheet, const Answers& answers, SheetVerdict& verdict)
        : sheet_(sheet), answers_(answers), verdict_(verdict) {}

    void run() {
        // The layout depends on the threshold the sheet was made for, so the cells looked up are
        // those of that threshold's tables.
        for (const SectionSpec& section : SheetLayout(sheet_.threshold)) {
            // The section's verdict must be added before any of its cells, because cell() appends
            // keys to the last section in the list.
            verdict_.sections.push_back({section.item, section.title, {}, 0, 0, 0});
            section_ = &section;
            if (section.device) {
                // Sections with a device are characteristics. The others are told apart by the id
                // of their first row, so each section needs at least one row, and changing the
                // first row of a table changes which method judges it.
                curve(section);
            } else if (section.rows.front().id == "fill-frequency") {
                screen(section);
            } else if (section.rows.front().id == "noise") {
                voltages(section);
            } else {
                derived(section);
            }
        }
        // Counting waits until all sections are done, because a mark can be set well after cell()
        // has registered the cell. A mark that is neither Right nor Off counts as not measured.
        for (SectionVerdict& s : verdict_.sections) {
            for (const std::string& key : s.cells) {
                const CellVerdict& c = verdict_.cells.at(key);
                (c.mark == Mark::Right ? s.right : c.mark == Mark::Off ? s.off : s.notMeasured)++;
            }
            verdict_.right += s.right;
            verdict_.off += s.off;
            verdict_.notMeasured += s.notMeasured;
        }
    }

private:
    // Registers one cell under the current section and copies in the student's value if there is
    // one. The returned reference points into verdict_.cells, and callers hold several of them
    // while adding more cells, so that container must keep its elements in place on insertion.
    CellVerdict& cell(const std::string& rowKey, Field field, const std::string& row,
                      const std::string& quantity, const std::string& unit) {
        CellVerdict c;
        c.key = CellKey(rowKey, field);
        c.item = section_->item;
        c.table = section_->title;
        c.row = row;
        c.quantity = quantity;
        c.unit = unit;
        // A cell absent from the sheet and one present without a value are treated alike: `given`
        // stays empty.
        if (const auto it = sheet_.cells.find(c.key);
            it != sheet_.cells.end() && it->second.value) {
            c.given = it->second.value;
            c.line = it->second.line;
            c.column = it->second.column;
        }
        verdict_.sections.back().cells.push_back(c.key);
        // The key is used to find the slot before the move assignment takes the contents of `c`,
        // so `c` must not be read after this line.
        CellVerdict& stored = verdict_.cells[c.key] = std::move(c);
        // This message stands for an empty cell unless a later step replaces it; compare() returns
        // early on such cells and leaves it alone.
        if (!stored.given) {
            stored.message = head(stored) + ": не измерено";
        }
        return stored;
    }

    // Each message starts with this text. VerdictText() cuts off the item, the space, the table
    // and the comma with its space by length, so a change to the separators here must be matched
    // there.
    static std::string head(const CellVerdict& c) {
        return c.item + " " + c.table + ", " + c.row +
               (c.quantity.empty() ? "" : ", " + c.quantity);
    }

    // Right when `expected` accepts the given value.
    static void compare(CellVerdict& c, const Quantity& expected, const std::string& basis) {
        // An empty cell keeps its mark and the message cell() gave it, so callers may pass cells
        // without testing them first.
        if (!c.given) {
            return;
        }
        // The unit of the expected quantity replaces the one given to cell(); derived() relies on
        // this, since it registers its cells with no unit.
        const std::string unit = Std(UnitText(expected.unit));
        c.unit = unit;
        c.expected = expected.value;
        c.expectedText = Std(expected.Text());
        c.toleranceText = Std(expected.ToleranceText());
        c.basis = basis;
        // A readout of "-inf" is infinitely far from any finite level, so no tolerance could cover
        // it. It is matched by rule instead: given -inf against an expected -230 dB is right, as
        // -230 is not above the -200 limit.
        const bool bothSilent =
            std::isinf(*c.given) && *c.given < 0 && expected.value <= kInfiniteLevel;
        const bool right = bothSilent || expected.Accepts(*c.given);
        // An infinite or NaN expectation has no meaningful tolerance or difference, so the cell is
        // marked Off with a reason and no comparison is printed. The unit is already set by now,
        // and fail() prints it.
        if (!std::isfinite(expected.value)) {
            fail(c, "по вашим числам не вычисляется");
            return;
        }
        c.mark = right ? Mark::Right : Mark::Off;
        // The basis "модель" doubles as a marker: it selects the wording about the bench, while
        // any other basis is printed as a prefix before the expected value. Its spelling must stay
        // the same wherever it is assigned or compared.
        const std::string against = (basis == "модель" ? "на стенде " : basis + ": ") +
                                    WithUnit(c.expectedText + " ± " + c.toleranceText, unit);
        c.message = head(c) + ": " + WithUnit(Shown(*c.given), unit) +
                    (right ? " — верно" : " — неверно, " + against);
        // The signed difference is given only for a finite wrong value; for an infinite one the
        // message carries just the place in the file, if known.
        if (!right && std::isfinite(*c.given)) {
            c.message += " (разница " +
                         WithUnit(Difference(*c.given - expected.value, expected.decimals), unit);
            const std::string where = Where(c);
            c.message += (where.empty() ? "" : "; " + where) + ")";
        } else if (!right) {
            const std::string where = Where(c);
            c.message += where.empty() ? "" : " (" + where + ")";
        }
    }

    // Off for a reason other than its value.
    static void fail(CellVerdict& c, const std::string& why) {
        c.mark = Mark::Off;
        c.note = why;
        const std::string where = Where(c);
        c.message = head(c) + ": " + WithUnit(Shown(*c.given), c.unit) + " — " + why +
                    (where.empty() ? "" : " (" + where + ")");
    }

    // The characteristic's rows as the student measured them, the model's where a cell is
    // empty; `basis` says which.
    std::vector<LevelRow> studentRows(const std::string& id, std::string* basis) const {
        const CharacteristicAnswer& model = CurveAnswer(answers_, id);
        // The model's rows are the starting point and the student's values overwrite them one by
        // one, so the rules receive a full table even when some cells are empty.
        std::vector<LevelRow> rows = Rows(model);
        int given = 0;
        int total = 0;
        for (LevelRow& row : rows) {
            const std::string key = id + "/" + std::to_string(row.input);
            // Each pair holds a pointer into the current row, so the assignment through it changes
            // `rows` itself. Keys have the form "limiter/-13", the same as the ones ModelSheet()
            // writes.
            for (const auto& [field, value] : {std::pair{Field::OutputLevel, &row.output},
                                               std::pair{Field::OutputVoltage, &row.voltage}}) {
                ++total;
                if (const std::optional<double> v = sheet_.value(CellKey(key, field))) {
                    *value = *v;
                    ++given;
                }
            }
        }
        // Any id other than the limiter and the compressor is described as the expander's table.
        // With no value given the basis becomes exactly "модель", which derived() and compare()
        // test for.
        const std::string table = id == "limiter"      ? "таблице 3.1"
                                  : id == "compressor" ? "таблице сжимателя"
                                                       : "таблице расширителя";
        *basis = given == 0       ? "модель"
                 : given == total ? "по вашей " + table
                                  : "по вашей " + table + " (пустые ячейки — по модели)";
        return rows;
    }

    void curve(const SectionSpec& section) {
        const CharacteristicAnswer& model = CurveAnswer(answers_, section.rows.front().id);
        for (const RowSpec& row : section.rows) {
            // Points are matched to rows by input level rather than by position, so the two lists
            // need not be in the same order.
            const CharacteristicPoint* point = nullptr;
            for (const CharacteristicPoint& p : model.points) {
                if (p.input == *row.level) {
                    point = &p;
                }
            }
            const std::string name = "Lвх = " + std::to_string(*row.level) + " дБ";
            CellVerdict& output = cell(row.key(), Field::OutputLevel, name, "Lвых", "дБ");
            CellVerdict& voltage = cell(row.key(), Field::OutputVoltage, name, "Uвых", "В");
            if (point != nullptr) {
                compare(output, point->output, "модель");
                compare(voltage, point->voltage, "модель");
            }
        }
    }

    // Judges each row in a fixed order: the time base, then the reading taken at it, then the
    // value computed from the reading. Each step uses the outcome of the one before, so the order
    // cannot be changed.
    void screen(const SectionSpec& section) {
        const PulseAnswers& pulse = answers_.pulse;
        for (const RowSpec& row : section.rows) {
            const std::string id = row.id;
            const bool frequency = id == "fill-frequency";
            const std::string name = frequency          ? "частота заполнения"
                                     : id == "duration" ? "длительность импульса"
                                     : id == "attack"   ? "время срабатывания"
                                                        : "время восстановления";
            const std::string unit = frequency ? "Гц" : "мс";
            CellVerdict& timeBase = cell(row.key(), Field::TimeBase, name, "развёртка", "мс/дел");
            CellVerdict& reading =
                cell(row.key(), Field::Reading, name, "отсчёт", frequency ? "периодов/дел" : "дел");
            CellVerdict& value = cell(row.key(), Field::Value, name, frequency ? "f" : "t", unit);

            // The time base: one of the bench's, or the reading means nothing.
            int position = 0;
            // Position 0 stands both for no time base and for one the bench lacks;
            // `timeBase.given` tells the two apart further down.
            if (timeBase.given) {
                position = TimeBasePosition(*timeBase.given);
                if (position == 0) {
                    fail(timeBase, "такой развёртки на стенде нет: " + TimeBaseList());
                } else {
                    // Right here means only that the switch has this position. Whether it suits
                    // the time being read is decided below and charged to the reading and the
                    // value, not to this cell.
                    timeBase.mark = Mark::Right;
                    timeBase.message = head(timeBase) + ": " + Shown(*timeBase.given) + " мс/дел";
                }
            }
            const double timePerDiv = position > 0 ? model::TimeBaseTable[position] : 0;

            // What the bench gives at this time base, and what the student's reading gives.
            std::optional<Quantity> model;
            std::string note;
            // The fill frequency and the duration have one answer whatever the time base. The
            // other two times are taken per time base, with switch positions counted from 1 and
            // the list from 0, so position 3 is timeBases[2]. Without a usable position the
            // general answer is used, so a value can still be judged.
            if (frequency) {
                model = pulse.fillFrequency;
            } else if (id == "duration") {
                model = pulse.duration;
            } else if (position > 0) {
                const TimeBaseReading& at = pulse.timeBases[std::size_t(position) - 1];
                model = id == "attack" ? at.attack : at.recovery;
                note = Std(at.note);
            } else {
                model = id == "attack" ? pulse.attack : pulse.recovery;
            }
            if (!frequency && id != "duration" && position > 0 &&
                !pulse.timeBases[std::size_t(position) - 1].serves) {
                // Not the time base to read it at, whatever the figure: the sheet says which
                // serve, and why the others do not.
                const std::string why = "при " + Shown(timePerDiv) +
                                        " мс/дел это время не читается" +
                                        (note.empty() ? "" : ": " + note);
                for (CellVerdict* c : {&reading, &value}) {
                    if (c->given) {
                        fail(*c, why);
                    }
                }
                // Both cells are settled, so the comparisons below are skipped; an empty one stays
                // not measured.
                continue;
            }
            // Set only when the reading could have been made on the screen at a known time base.
            // It then serves twice: to judge the reading against the bench and to judge the value
            // against the reading.
            std::optional<Quantity> fromReading;
            if (reading.given) {
                if (!timeBase.given) {
                    fail(reading, "не указана развёртка, при которой сделан отсчёт");
                } else if (position == 0) {
                    // The fill frequency is exempt from the width limit in the next branch,
                    // because its reading is in periods per division and not a length on the
                    // screen.
                    fail(reading, "отсчёт при развёртке, которой на стенде нет");
                } else if (!frequency && *reading.given > kScreenDivisions + 1e-9) {
                    // A time read off the screen spans at most its width: a longer one (the
                    // pulse's 1 ms phase at 0.1 ms per division) cannot have been read there.
                    fail(reading, "на экране " + Shown(kScreenDivisions) + " делений, при " +
                                      Shown(timePerDiv) + " мс/дел это " +
                                      Shown(kScreenDivisions * timePerDiv) +
                                      " мс: такого отсчёта на нём нет");
                } else {
                    fromReading =
                        frequency ? FillFrequencyRule(*reading.given, timePerDiv)
                                  : DurationRule(*reading.given, timePerDiv, pulse.pulse.frequency);
                }
            }
            if (fromReading) {
                if (!model) {
                    fail(reading, "при " + Shown(timePerDiv) +
                                      " мс/дел это время на экране не определяется" +
                                      (note.empty() ? "" : ": " + note));
                } else {
                    // The reading is right when the bench's value lies within what it can tell
                    // (at a coarse time base that is less than at a fine one); judged through
                    // the value the reading gives.
                    Quantity readingGives = *fromReading;
                    // Agreement in either direction is enough. If the bench gives 2.0 ± 0.1 and
                    // the reading amounts to 2.3 ± 0.5, the bench rejects 2.3 but the reading's
                    // own tolerance covers 2.0, so it is right.
                    const bool right =
                        readingGives.Accepts(model->value) || model->Accepts(readingGives.value);
                    const std::string gives = WithUnit(Std(readingGives.Text()), unit);
                    // The expected figures are in the unit of the computed value, ms or Hz, while
                    // `given` and `unit` of this cell stay in divisions or periods per division.
                    // The two cannot be subtracted directly.
                    reading.expected = model->value;
                    reading.expectedText = Std(model->Text());
                    // The wider of the two tolerances is the one reported, since it is the one
                    // that decides how far apart the values may lie.
                    const Quantity& wider =
                        readingGives.tolerance > model->tolerance ? readingGives : *model;
                    reading.toleranceText = Std(wider.ToleranceText());
                    reading.basis = "модель";
                    reading.mark = right ? Mark::Right : Mark::Off;
                    reading.note = right ? std::string() : note;
                    reading.message =
                        head(reading) + ": " + WithUnit(Shown(*reading.given), reading.unit) +
                        " при " + Shown(timePerDiv) + " мс/дел, это " + gives +
                        (right ? " — верно"
                               : " — неверно, на стенде " +
                                     WithUnit(reading.expectedText + " ± " + reading.toleranceText,
                                              unit) +
                                     (note.empty() ? "" : "; " + note));
                    const std::string where = Where(reading);
                    if (!right && !where.empty()) {
                        reading.message += " (" + where + ")";
                    }
                }
            }
            if (!value.given) {
                continue;
            }
            // The value is held to the student's own reading, so correct arithmetic on a wrong
            // reading is still right and the error is counted once. When the reading is missing or
            // was rejected, the bench's value is used instead.
            if (fromReading) {
                // Computed from the student's own reading.
                compare(value, *fromReading, "по вашему отсчёту");
            } else if (model) {
                compare(value, *model, "модель");
                if (value.mark == Mark::Off && !note.empty()) {
                    value.note = note;
                    value.message += "; " + note;
                }
            } else {
                fail(value, "при " + Shown(timePerDiv) +
                                " мс/дел это время на экране не определяется" +
                                (note.empty() ? "" : ": " + note));
            }
        }
    }

    void voltages(const SectionSpec& section) {
        const SnrAnswers& snr = answers_.snr;
        for (const RowSpec& row : section.rows) {
            const std::string& id = row.id;
            // An id matching none of the first three is taken as the generator-with-compander
            // voltage, here and in the name below.
            const Quantity& model = id == "noise"             ? snr.noiseWithout
                                    : id == "noise-compander" ? snr.noiseWith
                                    : id == "signal"          ? snr.signalGenerator
                                                              : snr.signalCompander;
            const std::string name = id == "noise"             ? "Uш"
                                     : id == "noise-compander" ? "Uш.к"
                                     : id == "signal"          ? "Uс"
                                                               : "Uс.к";
            // The quantity is empty, so messages end their heading at the row's name. The unit
            // passed here is what an empty cell keeps.
            compare(cell(row.key(), Field::Value, name, "", "В"), model, "модель");
        }
    }

    void derived(const SectionSpec& section) {
        std::string limiterBasis;
        std::string compressorBasis;
        std::string expanderBasis;
        // The rules run once before the rows are visited, since one result serves several rows.
        // Each call to studentRows() also fills the basis string that the comparisons below need.
        const LimitingParameters limiting = LimitingRule(studentRows("limiter", &limiterBasis));
        const RangeParameters compression =
            CompressionRule(studentRows("compressor", &compressorBasis));
        const RangeParameters expansion = ExpansionRule(studentRows("expander", &expanderBasis));

        // ψ, ψк and the gain from the student's four voltages, the model's where one is empty.
        const SnrAnswers& snr = answers_.snr;
        int given = 0;
        // Besides returning the student's voltage or the model's, each call counts the ones
        // present, so `given` is complete only after all four calls.
        auto voltage = [&](const char* id, const Quantity& model) {
            const std::optional<double> v = sheet_.value(CellKey(id, Field::Value));
            given += v.has_value();
            return v.value_or(model.value);
        };
        const double noise = voltage("noise", snr.noiseWithout);
        const double noiseCompander = voltage("noise-compander", snr.noiseWith);
        const double signal = voltage("signal", snr.signalGenerator);
        const double signalCompander = voltage("signal-compander", snr.signalCompander);
        // The quantities are ratios of voltages and their logarithms, so each voltage must be
        // above zero. One zero or negative entry switches all three to the model's results, and
        // the basis then says so.
        const bool voltagesSane =
            noise > 0 && noiseCompander > 0 && signal > 0 && signalCompander > 0;
        const SnrParameters ratios = voltagesSane
                                         ? SnrRule(noise, noiseCompander, signal, signalCompander)
                                         : SnrParameters{snr.ratioWithout, snr.ratioWith, snr.gain};
        const std::string snrBasis = given == 0 || !voltagesSane ? "модель"
                                     : given == 4 ? "по вашим напряжениям 3.4"
                                                  : "по вашим напряжениям 3.4 (пустые — по модели)";

        for (const RowSpec& row : section.rows) {
            const std::string& id = row.id;
            // The quantity's name without its unit: "ψ = 20 lg(Uс / Uш), дБ — ..." is "ψ = ...".
            std::string name = row.label.substr(0, row.label.find(" — "));
            // The cut is at the last comma with a space, so earlier commas inside the formula
            // survive. A label without one is left whole.
            name = name.substr(0, name.rfind(", "));
            CellVerdict& c = cell(row.key(), Field::Value, name, "", "");
            if (!c.given) {
                continue;
            }
            if (id == "nominal-voltage" || id == "input-range" || id == "output-band") {
                // Without limiting there is no nominal voltage or range to compare with, so any
                // figure given is wrong. The basis decides whether the message speaks of the bench
                // or of the student's own table.
                if (!limiting.limits) {
                    fail(c, limiterBasis == "модель"
                                ? "ограничитель в этом диапазоне не срабатывает"
                                : limiterBasis + " ограничения нет: величина не определяется");
                    continue;
                }
                compare(c,
                        id == "nominal-voltage" ? limiting.nominalVoltage
                        : id == "input-range"   ? limiting.inputRange
                                                : limiting.outputBand,
                        limiterBasis);
            } else if (id == "dc" || id == "compression-ratio") {
                compare(c, id == "dc" ? compression.outputRange : compression.ratio,
                        compressorBasis);
            } else if (id == "dp" || id == "expansion-ratio") {
                compare(c, id == "dp" ? expansion.outputRange : expansion.ratio, expanderBasis);
            } else {
                compare(c,
                        id == "snr"             ? ratios.ratioWithout
                        : id == "snr-compander" ? ratios.ratioWith
                                                : ratios.gain,
                        snrBasis);
            }
        }
    }

    const Sheet& sheet_;
    const Answers& answers_;
    SheetVerdict& verdict_;
    // Points into the layout that run() is looping over, and is valid only while that loop runs;
    // cell() takes the item and title from it.
    const SectionSpec* section_ = nullptr;
};

std::string Counts(int right, int off, int notMeasured) {
    return "верно " + std::to_string(right) + ", неверно " + std::to_string(off) +
           ", не измерено " + std::to_string(notMeasured);
}

std::string ProblemText(const Problem& p) {
    std::string where;
    if (p.line > 0) {
        where = "строка " + std::to_string(p.line) +
                (p.column > 0 ? ", столбец " + std::to_string(p.column) : "") + ": ";
    }
    return where + p.message;
}

}  // namespace

// Returns 2 when the input could not be read as a sheet, 1 when something is off or nothing is
// right, and 0 otherwise. Unmeasured cells do not prevent 0: three right, none off and forty empty
// still give 0, but a blank sheet gives 1.
int SheetVerdict::status() const {
    if (!problems.empty()) {
        return 2;
    }
    return off > 0 || right == 0 ? 1 : 0;
}

// Problems take precedence over the counts, and only the first is quoted, with the number of the
// rest after it.
std::string SheetVerdict::summary() const {
    if (!problems.empty()) {
        return "не лист измерений: " + ProblemText(problems.front()) +
               (problems.size() > 1 ? " (и ещё " + std::to_string(problems.size() - 1) + ")" : "");
    }
    if (right + off == 0) {
        return "ничего не измерено";
    }
    return Counts(right, off, notMeasured);
}

SheetVerdict CheckSheet(const Sheet& sheet, const Answers& answers) {
    SheetVerdict verdict;
    verdict.student = sheet.student;
    verdict.group = sheet.group;
    verdict.date = sheet.date;
    verdict.threshold = sheet.threshold;
    Checker(sheet, answers, verdict).run();
    return verdict;
}

// A reading with problems is not judged at all: the verdict carries the problems and the heading
// data, with no sections or cells. Callers can therefore tell the two outcomes apart by
// `problems`.
SheetVerdict CheckSheet(const SheetReading& reading, const Answers& answers) {
    if (reading.problems.empty()) {
        return CheckSheet(reading.sheet, answers);
    }
    SheetVerdict verdict;
    verdict.problems = reading.problems;
    verdict.student = reading.sheet.student;
    verdict.group = reading.sheet.group;
    verdict.date = reading.sheet.date;
    verdict.threshold = reading.sheet.threshold;
    return verdict;
}

std::string VerdictText(const std::string& name, const SheetVerdict& v) {
    std::string out = name + ": ";
    if (!v.problems.empty()) {
        out += "это не лист измерений, проверка не выполнена:\n";
        for (const Problem& p : v.problems) {
            out += "  " + ProblemText(p) + "\n";
        }
        return out;
    }
    // Both branches yield a std::string by value, so a dash can stand in for an empty field.
    auto orBlank = [](const std::string& s) { return s.empty() ? std::string("—") : s; };
    out += "студент " + orBlank(v.student) + ", группа " + orBlank(v.group) + ", дата " +
           orBlank(v.date) + "; порог " + std::to_string(v.threshold) + " дБ\n";
    for (const SectionVerdict& s : v.sections) {
        out += s.item + " " + s.title + ": " + Counts(s.right, s.off, s.notMeasured) + "\n";
        std::vector<std::string> missing;
        for (const std::string& key : s.cells) {
            const CellVerdict& c = v.cells.at(key);
            // The length removed is the item plus the table plus three characters, for the space
            // between them and the comma and space after them, as head() writes.
            if (c.mark == Mark::Off) {
                // The message without the table's name, which the line above gives.
                out += "  " + c.message.substr(c.item.size() + c.table.size() + 3) + "\n";
            } else if (c.mark == Mark::NotMeasured) {
                missing.push_back(key);
            }
        }
        // A table with no judged cell gets no list, since its count line already shows that
        // nothing was measured.
        if (!missing.empty() && s.right + s.off > 0) {
            out += "  не измерено: ";
            // At most eight cells are named: with 11 missing, eight are listed and the remaining 3
            // are given as a number.
            const std::size_t shown = std::min<std::size_t>(missing.size(), 8);
            // The cells of one row under the row's name: "Lвх = -13 дБ: Lвых, Uвых".
            for (std::size_t i = 0; i < shown; ++i) {
                const CellVerdict& c = v.cells.at(missing[i]);
                // Only neighbours in the list are compared, which is enough because the cells of a
                // row are registered one after another.
                const bool sameRow = i > 0 && v.cells.at(missing[i - 1]).row == c.row;
                if (sameRow) {
                    out += ", " + c.quantity;
                } else {
                    out +=
                        (i > 0 ? "; " : "") + c.row + (c.quantity.empty() ? "" : ": " + c.quantity);
                }
            }
            if (missing.size() > shown) {
                out += " и ещё " + std::to_string(missing.size() - shown);
            }
            out += "\n";
        }
    }
    out += "Итого: " + v.summary() + "\n";
    return out;
}

std::string VerdictLine(const std::string& name, const SheetVerdict& v) {
    std::string who = v.student.empty() ? "студент не указан" : v.student;
    if (!v.group.empty()) {
        who += ", " + v.group;
    }
    // For an unreadable sheet the student's name and group are left out and the line holds only
    // the file's name and the problem.
    if (!v.problems.empty()) {
        return name + ": " + v.summary() + "\n";
    }
    return name + ": " + who + ": " + v.summary() + "\n";
}

// Builds a sheet filled with the model's own answers, using the same cell keys the check looks up.
// Values are rounded to the decimals of their quantity, as a student would write them. Cells the
// model has no value for are left unset.
Sheet ModelSheet(const Answers& a) {
    Sheet sheet;
    sheet.threshold = a.threshold;
    auto rounded = [](const Quantity& q) {
        const double step = std::pow(10.0, q.decimals);
        return std::nearbyint(q.value * step) / step;
    };
    // A level at or below the silence limit is stored as minus infinity, the form compare()
    // accepts as silent. The unit is tested too, so the limit applies to decibels alone.
    auto put = [&](const std::string& key, Field field, const Quantity& q) {
        sheet.set(CellKey(key, field),
                  q.value <= kInfiniteLevel && q.unit == Unit::Decibel ? -HUGE_VAL : rounded(q));
    };
    for (const SectionSpec& section : SheetLayout(a.threshold)) {
        // Only the characteristics are filled from the layout; the remaining cells are set by id
        // below, so a new row in those tables needs its own line here.
        if (!section.device) {
            continue;
        }
        const CharacteristicAnswer& model = CurveAnswer(a, section.rows.front().id);
        for (const CharacteristicPoint& p : model.points) {
            const std::string key = section.rows.front().id + "/" + std::to_string(p.input);
            put(key, Field::OutputLevel, p.output);
            put(key, Field::OutputVoltage, p.voltage);
        }
    }
    const PulseAnswers& pulse = a.pulse;
    const double pulseTimeBase = model::TimeBaseTable[pulse.pulse.timeBasePosition];
    // The time base is stored unrounded, because the check looks it up in the switch's table to
    // within 1e-9.
    sheet.set(CellKey("fill-frequency", Field::TimeBase), pulseTimeBase);
    put("fill-frequency", Field::Reading, pulse.periodsPerDiv);
    put("fill-frequency", Field::Value, pulse.fillFrequency);
    sheet.set(CellKey("duration", Field::TimeBase), pulseTimeBase);
    put("duration", Field::Reading, pulse.durationDivs);
    put("duration", Field::Value, pulse.duration);
    const double limiterTimeBase = model::TimeBaseTable[pulse.limiter.timeBasePosition];
    for (const auto& [id, q] :
         {std::pair{"attack", pulse.attack}, std::pair{"recovery", pulse.recovery}}) {
        // A time the model cannot give leaves all three cells of its row blank, time base
        // included.
        if (!q) {
            continue;
        }
        sheet.set(CellKey(id, Field::TimeBase), limiterTimeBase);
        const double step = std::pow(10.0, q->decimals);
        // The reading is derived from the already rounded time, so the row agrees with itself: 1.2
        // ms at 0.5 ms per division gives 2.4. It is rounded to the time's own decimals.
        sheet.set(CellKey(id, Field::Reading),
                  std::nearbyint(rounded(*q) / limiterTimeBase * step) / step);
        put(id, Field::Value, *q);
    }
    put("noise", Field::Value, a.snr.noiseWithout);
    put("noise-compander", Field::Value, a.snr.noiseWith);
    put("signal", Field::Value, a.snr.signalGenerator);
    put("signal-compander", Field::Value, a.snr.signalCompander);
    // These three are left blank when the model does not limit, which matches derived(): it fails
    // any figure entered for them when there is no limiting.
    if (a.limiting.limits) {
        put("nominal-voltage", Field::Value, a.limiting.nominalVoltage);
        put("input-range", Field::Value, a.limiting.inputRange);
        put("output-band", Field::Value, a.limiting.outputBand);
    }
    put("dc", Field::Value, a.compression.outputRange);
    put("dp", Field::Value, a.expansion.outputRange);
    put("compression-ratio", Field::Value, a.compression.ratio);
    put("expansion-ratio", Field::Value, a.expansion.ratio);
    put("snr", Field::Value, a.snr.ratioWithout);
    put("snr-compander", Field::Value, a.snr.ratioWith);
    put("gain", Field::Value, a.snr.gain);
    return sheet;
}

}  // namespace vetrel::lab::student
