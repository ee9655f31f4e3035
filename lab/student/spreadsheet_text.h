// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading a table as a spreadsheet saves it: the CSV that vetrel-lab writes (RFC 4180, commas,
// a point or a quoted decimal comma) and what LibreOffice Calc and Excel make of it after
// editing under a Russian locale (semicolons, decimal commas, a UTF-8 byte-order mark, every row
// padded with empty cells to the widest one). Standard library only, no file access: the caller
// hands over the file's bytes, so the same code serves the command line and the browser.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vetrel::lab::student {

// One cell and where it stands in the file, both counted from 1 as a spreadsheet and an editor
// show them: the line its text starts on and its column (the field's number in the record).
struct Cell {
    std::string text;  // UTF-8, the quotes of a quoted field removed
    int line = 0;
    int column = 0;
};

struct Record {
    int line = 0;  // where the record starts
    std::vector<Cell> cells;
    // The record's cells up to the last one holding more than blanks: a spreadsheet pads its
    // rows with empty cells.
    int width() const;
    // The cell's text without the blanks around it, empty past the record's end; `column`
    // counted from 1.
    std::string text(int column) const;
};

// A place in a file and what is wrong there; line or column 0 when it names none.
struct Problem {
    int line = 0;
    int column = 0;
    std::string message;  // Russian, UTF-8
};

struct SpreadsheetText {
    char separator = ',';
    std::string encoding;  // "UTF-8", "UTF-8 с меткой порядка байтов", "Windows-1251", ...
    std::vector<Record> records;
    std::optional<Problem> problem;  // the text could not be read as a table
};

// Reads `bytes` as a table. The encoding: UTF-8, with or without its byte-order mark; UTF-16
// with its mark (Excel's "Unicode text"); otherwise, when the bytes are no valid UTF-8, the
// Windows Cyrillic code page (Excel's plain "CSV" under a Russian Windows). A NUL byte in UTF-8
// or an 8-bit code page means no text at all. The separator is the first of ';', ',' and a tab
// outside quotes on the first line, a comma when the line has none. Quoted fields follow
// RFC 4180 (a doubled quote inside, separators and line breaks kept); records end in CR LF, LF
// or CR. A quote left open at the end is a problem naming the line it opened on.
SpreadsheetText ReadSpreadsheet(std::string_view bytes);

// A number as a person types it or a spreadsheet writes it: blanks around it; a sign ('+', '-'
// or the minus sign U+2212); digits, which may be grouped by threes with a blank, a no-break
// space or a narrow no-break space ("8 000"); a decimal point or comma; an exponent ("1E-05",
// "1,5e3"). "-inf" (also "-∞", "−∞", any case) stands for the level readout's "-inf". Nothing
// else: letters, two separators, a lone sign. Empty text is no number either.
std::optional<double> ParseNumber(std::string_view text);

// A value for a message, at most `limit` characters (UTF-8 kept whole), control characters
// shown as "\n", "\t", "\x1b": a cell's text quoted back to its writer.
std::string Quoted(std::string_view text, std::size_t limit = 40);

}  // namespace vetrel::lab::student
