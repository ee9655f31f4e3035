// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/student/sheet.h"

#include <cmath>
#include <cstdlib>
#include <set>

#include "lab/answers/answers.h"
#include "lab/measurements/characteristic.h"
#include "lab/measurements/settings.h"

namespace vetrel::lab::student {

namespace {

std::string Int(std::int64_t value) {
    return std::to_string(value);
}

// Builds one characteristic table with a row for each whole dB of the device's default range. The
// threshold goes into the settings text alone, and `noise` sets the flag and that text, so the
// rows depend on nothing but `id` and `device`.
SectionSpec Curve(const char* item, const char* id, const char* title, model::DeviceKind device,
                  bool noise, std::int32_t threshold) {
    SectionSpec s;
    s.item = item;
    s.title = title;
    s.device = device;
    s.noise = noise;
    const LevelRange range = DefaultRange(device);
    // The threshold is named just for the limiter and the peak clipper; for the other devices the
    // argument leaves no trace in the section.
    const bool hasThreshold = device == model::dkLimiter || device == model::dkPeakClipper;
    s.settings = "синус " + Int(kExerciseFrequency) + " Гц" +
                 (hasThreshold ? "; порог " + Int(threshold) + " дБ" : std::string()) +
                 "; генератор шума " + (noise ? "включён" : "выключен") + "; уровень ГЗЧ от " +
                 Int(range.from) + " до " + (range.to > 0 ? "+" : "") + Int(range.to) +
                 " дБ через 1 дБ";
    // The header describes columns 2 to 4 of the file, since SheetCsv puts an empty cell before
    // it. Its last two titles must stay in the order of the fields given to each row below.
    s.header = {"Lвх, дБ", "Lвых, дБ", "Uвых, В"};
    for (const std::int32_t level : LevelSweep(range.from, range.to, 1)) {
        // The label stays empty because SheetCsv prints the level in its place. Id and level
        // together make the row's key, so two tables must not share an id.
        s.rows.push_back({id, level, {}, {Field::OutputLevel, Field::OutputVoltage}});
    }
    return s;
}

// A row without a level: its key is the bare id, which therefore has to be unique in the whole
// layout.
RowSpec Labelled(const char* id, const char* label, std::vector<Field> fields) {
    return {id, std::nullopt, label, std::move(fields)};
}

// The longest title line kept, in bytes: a name, a group, a date.
constexpr std::size_t kLongestTitle = 200;

// A title line as the sheet gives it: control characters (a line break in a quoted cell, an
// escape) as blanks, runs of blanks as one, at most kLongestTitle bytes, cut between
// characters.
std::string TitleText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // The cast matters where char is signed: the bytes of a Cyrillic letter would otherwise be
        // negative, count as below 0x20 and turn into blanks.
        const bool blank = std::uint8_t(c) < 0x20 || c == 0x7F || c == ' ';
        if (blank) {
            // A blank is added only after a non-blank, which drops leading blanks and joins runs:
            // "a", a line break, two blanks and "b" become "a b".
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += c;
        }
    }
    if (out.size() > kLongestTitle) {
        std::size_t cut = kLongestTitle;
        // out[cut] is the first byte to be dropped. While it is a UTF-8 continuation byte
        // (10xxxxxx) the cut moves back to the lead byte, so a two-byte letter at offsets 199 and
        // 200 goes as a whole and 199 bytes remain.
        while (cut > 0 && (std::uint8_t(out[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        out.resize(cut);
    }
    // Done after the cut, because shortening the text can leave a blank at its end.
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// Decimal digits beyond which a written number says nothing a reading could give.
constexpr int kWrittenDecimals = 9;

// The text of one cell: an absent value gives an empty cell, which the sheet defines as not
// measured, so it stays distinct from a measured 0.
std::string FieldText(const std::optional<double>& value, char decimal) {
    if (!value) {
        return {};
    }
    if (std::isinf(*value)) {
        return *value < 0 ? "-inf" : "inf";
    }
    return NumberText(*value, kWrittenDecimals, decimal);
}

// A record as CSV: fields holding the separator, a quote or a line break are quoted.
std::string CsvRecord(const std::vector<std::string>& fields, char separator) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        const std::string& f = fields[i];
        // The separator is part of the test, so a number with a decimal comma, such as 1,25, is
        // quoted in a comma-separated file and left bare in a semicolon-separated one.
        if (f.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) {
            out += f;
            continue;
        }
        out += '"';
        for (const char c : f) {
            out += c;
            // A quote inside a quoted field is written twice: a"b becomes "a""b".
            if (c == '"') {
                out += '"';
            }
        }
        out += '"';
    }
    // An empty field list comes out as a bare line break, which SheetCsv uses for the blank row
    // before each section.
    return out + "\r\n";
}

// Where a row of the layout is found by its record: by id, and for characteristics by level.
struct RowIndex {
    // Both maps hold pointers into the vector returned by SheetLayout. That vector must outlive
    // the index and must not be changed while the index is in use.
    std::map<std::string, const RowSpec*> rows;        // by key
    std::map<std::string, const SectionSpec*> tables;  // characteristic tables by id
};

// Reads the level of the first and last row without a check, so the table must have rows and they
// must carry levels. The smaller bound is put first whichever way the sweep runs.
std::string LevelList(const SectionSpec& table) {
    const std::int32_t a = *table.rows.front().level;
    const std::int32_t b = *table.rows.back().level;
    return "от " + Int(std::min(a, b)) + " до " + Int(std::max(a, b)) + " дБ через 1 дБ";
}

}  // namespace

// The row's identity in the sheet: "limiter/5" for a characteristic row at 5 dB, plain "noise" for
// a row without a level.
std::string RowSpec::key() const {
    return level ? id + "/" + Int(*level) : id;
}

// These names are the last part of every CellKey. Changing one changes the keys under which values
// are stored and verdicts are looked up, "limiter/5/output" for instance.
std::string FieldName(Field field) {
    switch (field) {
        case Field::OutputLevel:
            return "output";
        case Field::OutputVoltage:
            return "voltage";
        case Field::TimeBase:
            return "time-base";
        case Field::Reading:
            return "reading";
        case Field::Value:
            return "value";
    }
    // Reached only by a value outside the enumerators; it keeps the function returning a string in
    // that case too.
    return "value";
}

std::string CellKey(const std::string& rowKey, Field field) {
    return rowKey + "/" + FieldName(field);
}

// The single description of the sheet: SheetCsv writes its sections in this order and ReadSheet
// finds rows through it. The threshold changes settings texts but no ids, levels or fields, which
// lets ReadSheet build the layout before it knows the sheet's threshold.
std::vector<SectionSpec> SheetLayout(std::int32_t threshold) {
    std::vector<SectionSpec> sections;
    sections.push_back(
        Curve("3.1", "limiter", "Ограничитель уровня", model::dkLimiter, false, threshold));
    sections.push_back(
        Curve("2.1", "clipper", "Пикосрезатель", model::dkPeakClipper, false, threshold));
    sections.push_back(Curve("3.2", "compressor", "Сжиматель (компрессор)", model::dkCompressor,
                             false, threshold));
    sections.push_back(
        Curve("3.2", "expander", "Расширитель (экспандер)", model::dkExpander, false, threshold));
    // Both compander tables cover the same levels, because the range depends on the device alone.
    // Only their different ids keep their cells apart.
    sections.push_back(
        Curve("3.2", "compander", "Компандер", model::dkCompander, false, threshold));
    sections.push_back(Curve("3.2", "compander-noise", "Компандер с генератором шума",
                             model::dkCompander, true, threshold));

    SectionSpec screen;
    screen.item = "3.3";
    screen.title = "Отсчёты по экрану осциллографа";
    screen.settings = "радиоимпульс, синус " + Int(kExerciseFrequency) +
                      " Гц; частота заполнения и длительность — без регулятора (устройство "
                      "«Отключено»), уровень ГЗЧ 0 дБ; время срабатывания и восстановления — "
                      "ограничитель уровня, уровень ГЗЧ на 10 дБ выше порога";
    screen.note =
        "Запишите развёртку, при которой сделан отсчёт, отсчёт по экрану (периодов синуса на "
        "одно деление или число делений) и найденное по нему значение. Время срабатывания и "
        "восстановления читается по вершинам синуса при развёртке 0.25 или 0.5 мс/дел; при "
        "0.1, 1.0 и 1.5 мс/дел установившийся рисунок его не показывает.";
    screen.header = {"Величина", "Развёртка, мс/дел", "Отсчёт по экрану", "Значение"};
    // The field order fixes the file's columns: time base in column 3, reading in 4, value in 5.
    // It has to match the header above.
    const std::vector<Field> reading = {Field::TimeBase, Field::Reading, Field::Value};
    screen.rows = {
        Labelled("fill-frequency", "Частота заполнения f, Гц (отсчёт — периодов синуса на деление)",
                 reading),
        Labelled("duration", "Длительность импульса τ, мс (отсчёт — делений)", reading),
        Labelled("attack", "Время срабатывания ограничителя, мс (отсчёт — делений)", reading),
        Labelled("recovery", "Время восстановления ограничителя, мс (отсчёт — делений)", reading),
    };
    sections.push_back(std::move(screen));

    SectionSpec voltages;
    voltages.item = "3.4";
    voltages.title = "Напряжения шума и сигнала";
    voltages.settings =
        "шум — ГЗЧ выключен, генератор шума включён; сигнал — генератор шума выключен, синус " +
        Int(kExerciseFrequency) + " Гц, 0 дБ";
    voltages.header = {"Величина", "Напряжение, В"};
    const std::vector<Field> value = {Field::Value};
    voltages.rows = {
        Labelled("noise", "Uш — шум без компандера (устройство «Отключено»)", value),
        Labelled("noise-compander", "Uш.к — шум с компандерной системой (компандер)", value),
        Labelled("signal", "Uс — сигнал на выходе ГЗЧ (устройство «Отключено»)", value),
        Labelled("signal-compander", "Uс.к — сигнал на выходе компандерной системы (компандер)",
                 value),
    };
    sections.push_back(std::move(voltages));

    SectionSpec derived;
    derived.item = "3.1–3.4";
    derived.title = "Найденные величины";
    derived.note =
        "Вычисляются по вашим таблицам и отсчётам: Uвых.ном., D и d — по характеристике "
        "ограничителя, dc и dp — по характеристикам сжимателя и расширителя, ψ, ψк и выигрыш — "
        "по напряжениям 3.4.";
    derived.header = {"Величина", "Значение"};
    // Each of these rows has one number, in column 3. The unit stands just in the label, which is
    // text for the reader and is not parsed back.
    derived.rows = {
        Labelled("nominal-voltage",
                 "Uвых.ном., В — напряжение на выходе ограничителя в точке излома (3.1)", value),
        Labelled("input-range", "D, дБ — диапазон ограничения: от точки излома до +20 дБ (3.1)",
                 value),
        Labelled("output-band", "d, дБ — полоса выходных уровней в диапазоне D (3.1)", value),
        Labelled("dc", "dc, дБ — диапазон уровней на выходе сжимателя (3.2)", value),
        Labelled("dp", "dp, дБ — диапазон уровней на выходе расширителя (3.2)", value),
        Labelled("compression-ratio", "Kсж = Dвх / dc — коэффициент сжатия (3.2)", value),
        Labelled("expansion-ratio", "Kр = dp / Dвх — коэффициент расширения (3.2)", value),
        Labelled("snr", "ψ = 20 lg(Uс / Uш), дБ — сигнал/шум без компандера (3.4)", value),
        Labelled("snr-compander",
                 "ψк = 20 lg(Uс.к / Uш.к), дБ — сигнал/шум с компандерной системой (3.4)", value),
        Labelled("gain", "В = ψк − ψ, дБ — выигрыш (3.4)", value),
    };
    sections.push_back(std::move(derived));
    return sections;
}

// A key that is absent and an entry without a value both give nullopt, so callers need not tell
// them apart.
std::optional<double> Sheet::value(const std::string& cellKey) const {
    const auto it = cells.find(cellKey);
    return it == cells.end() ? std::nullopt : it->second.value;
}

// Line and column 0 mark a value that did not come from a file; setting a cell that was read from
// one therefore loses its position. Setting nullopt removes the entry, so the cell is unmeasured
// again.
void Sheet::set(const std::string& cellKey, std::optional<double> value) {
    if (value) {
        cells[cellKey] = Entry{value, 0, 0};
    } else {
        cells.erase(cellKey);
    }
}

std::size_t Sheet::filled() const {
    std::size_t n = 0;
    for (const auto& [key, entry] : cells) {
        // Adds 1 for an entry with a value and 0 for one without, so the count does not depend on
        // the size of the map.
        n += entry.value.has_value();
    }
    return n;
}

// Rounds to `decimals` places and drops trailing zeros, working on a scaled integer. With 9
// decimals 1.25 becomes 1250000000, then "1.250000000", then "1.25". The decimal mark is the
// caller's choice.
std::string NumberText(double value, int decimals, char decimal) {
    if (!std::isfinite(value)) {
        return value < 0 ? "-inf" : (value > 0 ? "inf" : "nan");
    }
    // Fewer digits for a value whose scaled form would not fit in 64 bits.
    while (decimals > 0 && std::fabs(value) * std::pow(10.0, decimals) > 9e15) {
        --decimals;
    }
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::nearbyint(value * scale);
    if (std::fabs(scaled) > 9e15) {
        return NumberText(std::nearbyint(value), 0, decimal);  // beyond any reading
    }
    const std::int64_t whole = std::int64_t(std::fabs(scaled));
    std::string digits = std::to_string(whole);
    if (decimals > 0) {
        // Pads with zeros so that one digit is left before the mark: 0.005 at 9 decimals scales to
        // 5000000, three zeros go in front, and the result is "0.005000000" before trimming.
        if (digits.size() <= std::size_t(decimals)) {
            digits.insert(0, std::size_t(decimals) + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - std::size_t(decimals), 1, decimal);
        // The loop stops at the decimal mark at the latest, so zeros of the whole part survive:
        // "10.000000000" is trimmed to "10." and then to "10". Without decimals there is no mark
        // to stop at, hence the enclosing condition.
        while (digits.back() == '0') {
            digits.pop_back();
        }
        if (digits.back() == decimal) {
            digits.pop_back();
        }
    }
    // The sign is taken from the rounded number, not from `value`, so a tiny negative value that
    // rounds to zero is written "0" and not "-0".
    return (scaled < 0 ? "-" : "") + digits;
}

// Writes the whole layout, filled or not, so an empty Sheet gives the blank form. Column 1 carries
// the ids ReadSheet looks for; headings, notes and table headers leave it empty, and ReadSheet
// skips them for that reason.
std::string SheetCsv(const Sheet& sheet, CsvStyle style) {
    std::string out = style.byteOrderMark ? "\xEF\xBB\xBF" : "";
    auto add = [&](const std::vector<std::string>& fields) {
        out += CsvRecord(fields, style.separator);
    };
    // Must stay the first row with content: ReadSheet takes the tag from its column 1 and the
    // version from its column 2 before it looks at anything else.
    add({kSheetTag, Int(kSheetVersion),
         "Лист измерений к лабораторной работе «Исследование автоматических регуляторов "
         "уровня»"});
    add({"",
         "Заполняйте пустые ячейки; пустая ячейка — «не измерено». Дробные числа — с "
         "точкой или запятой. Строки можно переставлять, но не менять их первые ячейки."});
    // In this and the next three rows the value stands in column 3, where ReadSheet expects it;
    // column 2 is a caption.
    add({"student", "Студент", sheet.student});
    add({"group", "Группа", sheet.group});
    add({"date", "Дата", sheet.date});
    add({"threshold", "Порог регуляторов, дБ", Int(sheet.threshold)});
    for (const SectionSpec& section : SheetLayout(sheet.threshold)) {
        add({});
        add({"", section.item + ". " + section.title +
                     (section.settings.empty() ? "" : ": " + section.settings)});
        if (!section.note.empty()) {
            add({"", section.note});
        }
        std::vector<std::string> header = {""};
        header.insert(header.end(), section.header.begin(), section.header.end());
        add(header);
        for (const RowSpec& row : section.rows) {
            std::vector<std::string> fields = {row.id, row.level ? Int(*row.level) : row.label};
            for (const Field field : row.fields) {
                // Cells follow the order of row.fields from column 3 on, the same order ReadSheet
                // uses to turn a column back into a field.
                fields.push_back(FieldText(sheet.value(CellKey(row.key(), field)), style.decimal));
            }
            add(fields);
        }
    }
    return out;
}

// Works in two stages. A file that is unreadable, empty, of another format or of another version
// ends the reading with one problem. After that each row is handled by itself and a bad one is
// reported and passed over, so the user sees many mistakes at once. The sheet may then be partly
// filled, and a caller has to look at `problems` before using it.
SheetReading ReadSheet(std::string_view bytes) {
    SheetReading result;
    const SpreadsheetText text = ReadSpreadsheet(bytes);
    result.encoding = text.encoding;
    result.separator = text.separator;
    // Problems beyond kMaxProblems are dropped without a trace while the reading goes on, so the
    // list's length is not a count of all mistakes.
    auto problem = [&](int line, int column, std::string message) {
        if (result.problems.size() < kMaxProblems) {
            result.problems.push_back({line, column, std::move(message)});
        }
    };
    if (text.problem) {
        result.problems.push_back(*text.problem);
        return result;
    }

    // The first row that holds anything names the format.
    std::size_t first = 0;
    while (first < text.records.size() && text.records[first].width() == 0) {
        ++first;
    }
    if (first == text.records.size()) {
        problem(0, 0, "файл пуст: это не лист измерений");
        return result;
    }
    const Record& tag = text.records[first];
    const std::string tagCell = tag.text(1);
    const std::string tagText(kSheetTag);
    // The size is compared first so that the character after the tag exists. That character is the
    // separator the rows were really written with, and the message names it to the user.
    if (tagCell.size() > tagText.size() && tagCell.compare(0, tagText.size(), tagText) == 0 &&
        std::string(",;\t").find(tagCell[tagText.size()]) != std::string::npos) {
        // A spreadsheet that took the file for one column saved each row as one cell.
        problem(tag.line, 1,
                "лист сохранён одним столбцом: электронная таблица не разделила строки на "
                "ячейки; откройте CSV с разделителем «" +
                    std::string(1, tagCell[tagText.size()]) +
                    "» или возьмите лист vetrel-lab sheet --csv ФАЙЛ --excel");
        return result;
    }
    if (tagCell != kSheetTag) {
        problem(tag.line, 1,
                "это не лист измерений Vetrel: первая строка должна начинаться с «" +
                    std::string(kSheetTag) + "», а в ней «" + Quoted(tag.text(1)) + "»");
        return result;
    }
    const std::optional<double> version = ParseNumber(tag.text(2));
    // The version must match exactly; a missing one, text or a fraction is refused like any other
    // number.
    if (!version || *version != kSheetVersion) {
        problem(tag.line, 2,
                "лист версии «" + Quoted(tag.text(2)) + "»; программа читает версию " +
                    Int(kSheetVersion));
        return result;
    }

    // The threshold comes first: the layout's rows do not depend on it, but its texts do.
    const std::vector<SectionSpec> layout = SheetLayout(0);
    RowIndex index;
    for (const SectionSpec& section : layout) {
        for (const RowSpec& row : section.rows) {
            index.rows[row.key()] = &row;
            if (row.level) {
                // Set again for each row of the table with the same pointer. Having an entry here
                // is what marks an id as needing a level.
                index.tables[row.id] = &section;
            }
        }
    }
    std::map<std::string, int> seen;  // record keys and the line they were first on
    auto once = [&](const Record& r, const std::string& key, const std::string& shown) {
        // emplace leaves an existing entry alone, so a third copy of a row is still reported
        // against the line of the first.
        const auto [it, inserted] = seen.emplace(key, r.line);
        if (!inserted) {
            problem(r.line, 1,
                    "строка «" + shown + "» повторена: она уже есть в строке " + Int(it->second));
        }
        return inserted;
    };
    // Reports the first filled cell beyond the row's columns and returns true. The loop has no
    // bound of its own: it relies on a width above `columns` meaning that some later cell is
    // filled.
    auto extra = [&](const Record& r, int columns) {
        if (r.width() > columns) {
            int column = columns + 1;
            while (r.text(column).empty()) {
                ++column;
            }
            problem(r.line, column,
                    "лишний столбец: строка «" + Quoted(r.text(1)) + "» занимает столбцы 1–" +
                        Int(columns) + ", а в столбце " + Int(column) + " стоит «" +
                        Quoted(r.text(column)) + "»");
            return true;
        }
        return false;
    };
    // An empty cell gives nullopt silently, as it means not measured; text that is no number gives
    // nullopt and a problem.
    auto number = [&](const Record& r, int column) -> std::optional<double> {
        const std::string cell = r.text(column);
        const std::optional<double> v = ParseNumber(cell);
        if (!v && !cell.empty()) {
            problem(r.line, column, "не число: «" + Quoted(cell) + "»");
        }
        return v;
    };

    for (std::size_t i = first + 1; i < text.records.size(); ++i) {
        const Record& r = text.records[i];
        const std::string id = r.text(1);
        if (id.empty()) {
            continue;  // text for the reader, a blank row
        }
        if (id == "student" || id == "group" || id == "date") {
            // The repeat test comes first, so a repeated row gets that one problem and the value
            // from its first occurrence stays.
            if (!once(r, id, id) || extra(r, 3)) {
                continue;
            }
            const std::string value = TitleText(r.text(3));
            (id == "student" ? result.sheet.student
             : id == "group" ? result.sheet.group
                             : result.sheet.date) = value;
            continue;
        }
        if (id == "threshold") {
            if (!once(r, id, id) || extra(r, 3)) {
                continue;
            }
            const std::string cell = r.text(3);
            if (cell.empty()) {
                continue;  // the panel's start value, 0 dB
            }
            const std::optional<double> t = number(r, 3);
            // A fraction or a value outside the limits is reported and not stored, which leaves
            // the sheet's threshold as it was. An unparsable cell was already reported by
            // `number`.
            if (t &&
                (*t != std::nearbyint(*t) || *t < kLowestThreshold || *t > kHighestThreshold)) {
                problem(r.line, 3,
                        "порог «" + Quoted(cell) + "»: нужен целый порог от " +
                            Int(kLowestThreshold) + " до " + Int(kHighestThreshold) + " дБ");
            } else if (t) {
                result.sheet.threshold = std::int32_t(*t);
            }
            continue;
        }
        const RowSpec* spec = nullptr;
        std::string shown = id;
        // All rows of a characteristic table share one id, so the level in column 2 is needed to
        // complete the key: "limiter" and 5 give "limiter/5". Other rows are found by the id, and
        // their caption in column 2 is not looked at.
        if (const auto table = index.tables.find(id); table != index.tables.end()) {
            const std::string levelCell = r.text(2);
            const std::optional<double> level = ParseNumber(levelCell);
            if (!level || *level != std::nearbyint(*level)) {
                problem(r.line, 2,
                        levelCell.empty()
                            ? "в строке таблицы «" + id + "» не указан уровень Lвх"
                            : "уровень Lвх «" + Quoted(levelCell) + "» — не целое число дБ");
                continue;
            }
            shown = id + " " + Int(std::int64_t(*level));
            const auto row = index.rows.find(id + "/" + Int(std::int64_t(*level)));
            if (row == index.rows.end()) {
                problem(r.line, 2,
                        "в таблице «" + id + "» нет уровня " + Int(std::int64_t(*level)) +
                            " дБ: уровни " + LevelList(*table->second));
                continue;
            }
            spec = row->second;
        } else if (const auto row = index.rows.find(id); row != index.rows.end()) {
            spec = row->second;
        } else {
            problem(r.line, 1, "неизвестная строка «" + Quoted(id) + "»: такой нет в листе");
            continue;
        }
        // Repeats are tested on the layout's key, not on the cell texts, so the same level written
        // in two ways still counts as one row.
        if (!once(r, spec->key(), shown)) {
            continue;
        }
        // Id, level or caption, then the fields: 4 columns for a characteristic, 5 for a screen
        // reading, 3 for a single value.
        const int columns = 2 + int(spec->fields.size());
        // A row that is too wide is still parsed, so its non-numbers are reported, but none of its
        // values are kept because they may be shifted. An unquoted 1,25 in a comma-separated file
        // splits into 1 and 25, and 25 would pass for the voltage.
        const bool tooWide = extra(r, columns);
        for (std::size_t f = 0; f < spec->fields.size(); ++f) {
            const int column = 3 + int(f);
            const std::optional<double> v = number(r, column);
            if (v && !tooWide) {
                // The position is kept with the value so that a later verdict can point to the
                // line and column. Empty cells get no entry.
                result.sheet.cells[CellKey(spec->key(), spec->fields[f])] =
                    Entry{v, r.line, column};
            }
        }
    }
    return result;
}

}  // namespace vetrel::lab::student
