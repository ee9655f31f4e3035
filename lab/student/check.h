// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The check of a student's sheet against the bench: every filled cell compared with what the
// model gives (lab/answers), within the tolerance a careful reading stays within; the computed
// quantities recomputed with the answers' own rules from the student's own numbers.
//
// What a caller does, the command line and the browser's notebook alike:
//
//     const SheetReading reading = ReadSheet(csvBytes);      // or a Sheet filled from a form
//     const Answers answers = ComputeAnswers(reading.sheet.threshold);  // the bench, ~0.1 s
//     const SheetVerdict verdict = CheckSheet(reading, answers);
//     verdict.status();            // 0 all right, 1 a value off or nothing measured, 2 no sheet
//     verdict.cells.at("limiter/5/output").mark;  // each filled cell's verdict, by CellKey
//     VerdictText(verdict);        // the report `vetrel-lab check` prints
//
// ModelSheet(answers) is the sheet filled with the model's values (the teacher's copy); a sheet
// written by SheetCsv from it and read back checks with status 0.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lab/answers/answers.h"
#include "lab/student/sheet.h"

namespace vetrel::lab::student {

enum class Mark : std::uint8_t {
    Right,        // within the tolerance
    Off,          // outside it, or a reading that cannot give the value (a time base the bench
                  // has not, one at which the step does not show, a reading without its time
                  // base)
    NotMeasured,  // an empty cell
};

// The verdict on one cell of the sheet.
struct CellVerdict {
    std::string key;       // CellKey: "limiter/5/output"
    std::string item;      // "3.1"
    std::string table;     // the table's title: "Ограничитель уровня"
    std::string row;       // "Lвх = 5 дБ", "Частота заполнения f"
    std::string quantity;  // "Lвых", "Uвых", "отсчёт", "f"
    std::string unit;      // "дБ", "В", "Гц", "мс", "" for a ratio
    Mark mark = Mark::NotMeasured;
    std::optional<double> given;  // the student's value
    // What it was compared with: the value and its tolerance, written with the digits of the
    // quantity ("1.25", "0.005"); empty for a cell not measured and for a reading that gives
    // nothing to compare.
    std::optional<double> expected;
    std::string expectedText;
    std::string toleranceText;
    // Where `expected` comes from: "модель" (the bench) or a text saying it was recomputed
    // from the student's own numbers ("по вашей таблице 3.1").
    std::string basis;
    std::string note;  // why a reading cannot serve, or what is missing for it
    int line = 0;      // where the value stood in the file, 0 when not read from one
    int column = 0;
    // One line in Russian: "Lвх = 5 дБ, Lвых: 12 дБ — неверно, на стенде 1.25 ± 0.005 дБ
    // (разница +10.75 дБ; строка 20, столбец 3)".
    std::string message;
};

struct SectionVerdict {
    std::string item;
    std::string title;
    std::vector<std::string> cells;  // CellKeys in the sheet's order
    int right = 0;
    int off = 0;
    int notMeasured = 0;
};

struct SheetVerdict {
    std::vector<Problem> problems;  // not a sheet: nothing was checked
    std::string student;
    std::string group;
    std::string date;
    std::int32_t threshold = 0;
    std::vector<SectionVerdict> sections;      // in the sheet's order
    std::map<std::string, CellVerdict> cells;  // by CellKey, every fillable cell
    int right = 0;
    int off = 0;
    int notMeasured = 0;

    // 2 when the file is no sheet, 1 when a value is off or nothing at all was measured,
    // 0 otherwise.
    int status() const;
    // "верно 450, неверно 1, не измерено 3" or the first problem.
    std::string summary() const;
};

// The sheet's cells against the model's answers for the sheet's threshold. A reading with
// problems gives a verdict with those problems and nothing checked.
SheetVerdict CheckSheet(const SheetReading& reading, const Answers& answers);
SheetVerdict CheckSheet(const Sheet& sheet, const Answers& answers);

// The report of `vetrel-lab check` for one file: the title block, then each table's counts,
// what is off line by line, what is not measured in short; or the problems, each with its line
// and column. `name` is the file's name as the user gave it. Lines end in '\n'.
std::string VerdictText(const std::string& name, const SheetVerdict& verdict);
// One line for a class's list: the name, the student, the group and the summary.
std::string VerdictLine(const std::string& name, const SheetVerdict& verdict);

// The sheet filled with the model's values, as a student who reads every value right writes
// them (the readouts' digits, the screen read at the answers' time bases).
Sheet ModelSheet(const Answers& answers);

}  // namespace vetrel::lab::student
