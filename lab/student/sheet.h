// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The exercise's measurement sheet: what a student fills in at the bench (the amplitude
// characteristics of items 2.1, 3.1 and 3.2, the readings off the oscilloscope's screen of item
// 3.3, the four voltages of item 3.4) and the quantities computed from them. One layout serves
// the printed sheet, the CSV a spreadsheet edits, the check and the browser's notebook.
//
// The CSV, one record per row of the sheet, its first cell naming what the row is:
//
//     vetrel-sheet,1,Лист измерений ...        the sheet and its format's version, first
//     student,Студент,Иванов И.                the title block: student, group, date (text)
//     group,Группа,РТ-31
//     date,Дата,02.01.2027
//     threshold,"Порог регуляторов, дБ",0      the regulators' threshold the sheet is for
//     ,"Lвх, дБ","Lвых, дБ","Uвых, В"          an empty first cell: text for the reader
//     limiter,-20,-20,0.0775                   a characteristic: its table, Lвх, Lвых, Uвых
//     fill-frequency,"...",0.5,4,8000          a screen reading: time base, reading, value
//     noise,"Uш ...",0.4358                    a voltage of 3.4
//     gain,"В = ψк − ψ, дБ",15                 a computed quantity
//
// Rows may come in any order and may be left out; an empty cell is a value not measured. Cells
// past a row's last one may be empty (a spreadsheet pads every row to the widest).
//
// Everything here works on strings and plain structs, without files: the command line reads
// and writes the files, the browser keeps the text in its storage.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lab/student/spreadsheet_text.h"
#include "model/bench_state.h"

namespace vetrel::lab::student {

// The format's name in the first cell and its version in the second.
inline constexpr const char* kSheetTag = "vetrel-sheet";
inline constexpr int kSheetVersion = 1;

// What a fillable cell holds.
enum class Field : std::uint8_t {
    OutputLevel,    // Lвых, dB, the level readout
    OutputVoltage,  // Uвых, V, the voltage readout
    TimeBase,       // ms per division, the time base the reading was taken at
    Reading,        // what the screen shows: periods per division, or divisions
    Value,          // the quantity itself (Hz, ms, V, dB or a ratio)
};

// A row of the sheet and its fillable cells, from the third column on.
struct RowSpec {
    std::string id;                     // the record's first cell: "limiter", "fill-frequency"
    std::optional<std::int32_t> level;  // a characteristic's row: Lвх, dB, its second cell
    std::string label;                  // the second cell of other rows: what to fill in
    std::vector<Field> fields;
    std::string key() const;  // "limiter/-20", "fill-frequency"
};

// A table of the sheet: one item's measurement, with what to set on the bench.
struct SectionSpec {
    std::string item;                 // "3.1"
    std::string title;                // "Ограничитель уровня"
    std::string settings;             // the bench's settings, as the instructions give them
    std::string note;                 // how to read or compute, empty when plain
    std::vector<std::string> header;  // the columns from the second on, with units
    std::vector<RowSpec> rows;
    // A characteristic's table: its device and noise generator, for the check and the plots.
    std::optional<model::DeviceKind> device;
    bool noise = false;
};

// The sheet's tables in their order: the six characteristics (limiter, peak clipper,
// compressor, expander, compander without and with the noise generator), the screen readings of
// 3.3, the voltages of 3.4 and the computed quantities. `threshold` fills the settings texts.
std::vector<SectionSpec> SheetLayout(std::int32_t threshold);

// One fillable cell's content: empty is "not measured". `line` and `column` say where it stood
// in a file read (0 for a sheet filled otherwise).
struct Entry {
    std::optional<double> value;
    int line = 0;
    int column = 0;
};

// The key of a cell: its row's key and its field, "limiter/-20/output", "gain/value".
std::string CellKey(const std::string& rowKey, Field field);
std::string FieldName(Field field);  // "output", "voltage", "time-base", "reading", "value"

// A sheet, blank or filled.
struct Sheet {
    std::string student;
    std::string group;
    std::string date;
    std::int32_t threshold = 0;          // dB
    std::map<std::string, Entry> cells;  // by CellKey; a key missing is a cell not filled

    std::optional<double> value(const std::string& cellKey) const;
    void set(const std::string& cellKey, std::optional<double> value);
    // Filled cells, "not measured" ones left out.
    std::size_t filled() const;
};

// How to write the CSV: vetrel-lab's own (RFC 4180, commas, a point; fields with a decimal
// comma quoted) or a spreadsheet's under a Russian locale (semicolons, decimal commas, the
// UTF-8 byte-order mark Excel needs to read UTF-8). Records end in CR LF either way.
struct CsvStyle {
    char separator = ',';
    char decimal = '.';
    bool byteOrderMark = false;
};
inline constexpr CsvStyle kLabCsv{',', '.', false};
inline constexpr CsvStyle kRussianSpreadsheetCsv{';', ',', true};

// The sheet as CSV: every row of the layout, the filled cells written with the digits given
// (the readouts' digits for a model's sheet), the empty ones left empty.
std::string SheetCsv(const Sheet& sheet, CsvStyle style = kLabCsv);

// What reading a sheet's CSV gives: the sheet, and the problems that make the file no sheet
// (each naming its line and column). Any problem means the sheet must not be checked.
struct SheetReading {
    Sheet sheet;
    std::string encoding;  // as ReadSpreadsheet found it
    char separator = ',';
    std::vector<Problem> problems;
};
// Reads a sheet's CSV, as SheetCsv writes it or as a spreadsheet saves it (ReadSpreadsheet's
// dialects). Problems: no "vetrel-sheet" first row or another version; a row of no table
// ("unknown item"); a characteristic's level outside its table; a row given twice; text where
// a number belongs (letters in a number); a cell filled past the row's last column (an extra
// column); a threshold outside -40..40 dB. Reading goes on after a problem, so that all of them
// are named, up to kMaxProblems.
SheetReading ReadSheet(std::string_view bytes);
inline constexpr std::size_t kMaxProblems = 50;

// A number written with at most `decimals` digits after the separator, trailing zeros dropped,
// "-" for negatives, no exponent: 0.77500 with 4 decimals is "0.775". The locale does not
// matter.
std::string NumberText(double value, int decimals, char decimal = '.');

}  // namespace vetrel::lab::student
