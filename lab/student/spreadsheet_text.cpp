// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/student/spreadsheet_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>

namespace vetrel::lab::student {

namespace {

// Turns the raw bytes of a saved table into records of UTF-8 cells, and a cell's text into a
// number or a form fit for a message. ReadSpreadsheet settles the encoding first, converting
// UTF-16 or Windows-1251 through AppendUtf8, then picks the separator and splits the text in one
// pass, so the splitter sees valid UTF-8 alone. Cells keep their blanks, except those before an
// opening quote; Record::width, Record::text and ParseNumber trim on demand. No state outlives a
// call.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The length of the UTF-8 sequence at `i`, 0 when it is none (overlong forms, surrogates and
// code points past U+10FFFF included).
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return std::uint8_t(s[k]); };
    const std::uint8_t b = byte(i);
    if (b < 0x80) {
        return 1;
    }
    std::size_t n = 0;
    char32_t c = 0;
    // C0 and C1 could only begin overlong two-byte forms, and leads above F4 only code points past
    // U+10FFFF, so neither is accepted as a lead byte.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        c = b & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop: byte() does no bounds check, and a sequence cut off by the end of
    // the text would be read past it.
    if (i + n > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Two-byte forms need no test here, their lead byte has ruled overlong ones out. E0 80 80
    // decodes to 0, below 0x800, and is refused.
    const bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        return 0;
    }
    return n;
}

bool ValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8Length(s, i);
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

// Windows-1251's upper half from 0x80 to 0xBF; 0xC0 to 0xFF are А to я in order.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

std::string FromCp1251(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (const char ch : s) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and send them
        // into the ASCII branch.
        const std::uint8_t b = std::uint8_t(ch);
        if (b < 0x80) {
            out += ch;
        } else if (b < 0xC0) {
            AppendUtf8(out, kCp1251High[b - 0x80]);
        } else {
            AppendUtf8(out, char32_t(0x0410 + (b - 0xC0)));
        }
    }
    return out;
}

// UTF-16 after its byte-order mark; a lone surrogate becomes U+FFFD.
std::string FromUtf16(std::string_view s, bool bigEndian) {
    std::string out;
    out.reserve(s.size());
    auto unit = [&](std::size_t i) {
        const auto a = std::uint8_t(s[i]);
        const auto b = std::uint8_t(s[i + 1]);
        return char16_t(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const char16_t u = unit(i);
        // The bound on i + 3 keeps unit(i + 2) inside the text; a high surrogate at the very end
        // falls through to U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < s.size()) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = U+1F600. The extra step of 2 then skips the low half.
                AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? char32_t(0xFFFD) : char32_t(u));
    }
    return out;
}

// Needs i < s.size(). On success *length is the blank's size in bytes, 1 to 3; on failure it is
// left untouched, so callers read it only after true.
bool IsBlank(std::string_view s, std::size_t i, std::size_t* length) {
    // A blank, a tab, a no-break space (C2 A0) or a narrow no-break space (E2 80 AF).
    if (s[i] == ' ' || s[i] == '\t') {
        *length = 1;
        return true;
    }
    if (s.substr(i, 2) == "\xC2\xA0") {
        *length = 2;
        return true;
    }
    if (s.substr(i, 3) == "\xE2\x80\xAF") {
        *length = 3;
        return true;
    }
    return false;
}

std::string_view Trimmed(std::string_view s) {
    std::size_t n = 0;
    while (!s.empty() && IsBlank(s, 0, &n)) {
        s.remove_prefix(n);
    }
    for (bool again = true; again && !s.empty();) {
        again = false;
        for (const std::size_t len : {std::size_t(1), std::size_t(2), std::size_t(3)}) {
            // The tail is tried as a blank of one, two or three bytes. n == len is needed because
            // IsBlank looks only at the start: for "a b" the two-byte tail " b" begins with a
            // blank of length 1, and without the test the "b" would be cut off too.
            if (s.size() >= len && IsBlank(s, s.size() - len, &n) && n == len) {
                s.remove_suffix(len);
                again = true;
                break;
            }
        }
    }
    return s;
}

// A doubled quote flips the flag twice and so changes nothing. For "a;b",c with the first field
// quoted, the semicolon is passed over and the comma returned.
char FirstSeparator(std::string_view text) {
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '\n' || c == '\r')) {
            break;
        } else if (!quoted && (c == ';' || c == ',' || c == '\t')) {
            return c;
        }
    }
    return ',';
}

}  // namespace

// Only the tail is dropped, empty cells in the middle still count: a,,b,, has five cells and a
// width of 3.
int Record::width() const {
    int width = int(cells.size());
    while (width > 0 && Trimmed(cells[std::size_t(width) - 1].text).empty()) {
        --width;
    }
    return width;
}

std::string Record::text(int column) const {
    if (column < 1 || column > int(cells.size())) {
        return {};
    }
    return std::string(Trimmed(cells[std::size_t(column) - 1].text));
}

SpreadsheetText ReadSpreadsheet(std::string_view bytes) {
    SpreadsheetText result;
    std::string decoded;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
        result.encoding = "UTF-8 с меткой порядка байтов";
    } else if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        const bool bigEndian = bytes[0] == '\xFE';
        decoded = FromUtf16(bytes.substr(2), bigEndian);
        // From here bytes is a view into decoded, which is why decoded is declared outside the
        // branches and must not change while bytes is in use.
        bytes = decoded;
        result.encoding = bigEndian ? "UTF-16BE" : "UTF-16LE";
    } else {
        result.encoding = "UTF-8";
    }
    // Tested before the UTF-8 check, since a NUL is itself valid UTF-8 and would pass it.
    if (bytes.find('\0') != std::string_view::npos) {
        result.problem = Problem{0, 0, "в файле есть нулевые байты: это не текст"};
        return result;
    }
    if (!ValidUtf8(bytes)) {
        // The encoding name doubles as a flag: text that announced itself with a byte-order mark
        // is reported as broken, and only unmarked text falls back to the 8-bit code page.
        if (result.encoding != "UTF-8") {
            result.problem = Problem{0, 0, "текст не в кодировке UTF-8"};
            return result;
        }
        decoded = FromCp1251(bytes);
        bytes = decoded;
        result.encoding = "Windows-1251";
    }
    result.separator = FirstSeparator(bytes);

    int line = 1;
    Record record{line, {}};
    Cell cell{{}, line, 1};
    bool quoted = false;
    bool wasQuoted = false;  // the current field began with a quote
    int quoteLine = 0;
    bool recordHasText = false;
    // The next cell takes the current line, which may lie below the record's first one when a
    // quoted field held line breaks. Its column is one past the cells already stored.
    auto endCell = [&] {
        record.cells.push_back(std::move(cell));
        cell = Cell{{}, line, int(record.cells.size()) + 1};
        wasQuoted = false;
    };
    auto endRecord = [&] {
        endCell();
        // An empty line yields a single cell and no text and is dropped, though it still counts in
        // the line numbers. A line with just a separator has two cells and is kept.
        if (recordHasText || record.cells.size() > 1) {
            result.records.push_back(std::move(record));
        }
        record = Record{line, {}};
        cell = Cell{{}, line, 1};
        recordHasText = false;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                    cell.text += '"';
                    ++i;
                } else {
                    quoted = false;
                }
                continue;
            }
            // Inside quotes a CR LF pair counts as one line, at its LF, while both characters stay
            // in the text; a CR without LF counts by itself.
            if (c == '\n' || (c == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
                ++line;
            }
            cell.text += c;
            continue;
        }
        // wasQuoted keeps a field from being opened twice: after a closed empty "" a later quote
        // in the same field is ordinary text.
        if (c == '"' && Trimmed(cell.text).empty() && !wasQuoted) {
            // A field opened by a quote, blanks before it allowed, as spreadsheets read them.
            cell.text.clear();
            quoted = true;
            wasQuoted = true;
            quoteLine = line;
            recordHasText = true;
            continue;
        }
        if (c == result.separator) {
            endCell();
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
            // Has to precede endRecord, which stamps the new record and its first cell with the
            // current line.
            ++line;
            endRecord();
            continue;
        }
        cell.text += c;
        recordHasText = true;
    }
    if (quoted) {
        result.problem = Problem{quoteLine, int(record.cells.size()) + 1,
                                 "кавычка, открытая здесь, не закрыта до конца файла"};
        return result;
    }
    // Stores a last record that has no line break after it; a file ending in a line break leaves
    // nothing here to store.
    if (recordHasText || !record.cells.empty()) {
        endRecord();
    }
    return result;
}

std::optional<double> ParseNumber(std::string_view text) {
    std::string_view s = Trimmed(text);
    if (s.empty()) {
        return std::nullopt;
    }
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    } else if (s.substr(0, 3) == "\xE2\x88\x92") {  // U+2212 MINUS SIGN
        negative = true;
        s.remove_prefix(3);
    }
    auto lower = [](std::string_view v) {
        std::string out(v);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') {
                c = char(c - 'A' + 'a');
            }
        }
        return out;
    };
    // Only the negative infinity is accepted: "inf" and "+inf" go on to the digit scan and fail
    // there for want of a digit.
    if (negative && (lower(s) == "inf" || s == "\xE2\x88\x9E")) {  // "-inf", "-∞"
        return -HUGE_VAL;
    }
    // The whole part: digits, maybe grouped by threes with single blanks.
    std::string plain;  // the number as the classic locale writes it
    std::size_t i = 0;
    std::size_t group = 0;  // digits in the current group
    bool grouped = false;
    for (; i < s.size(); ++i) {
        std::size_t blank = 0;
        if (s[i] >= '0' && s[i] <= '9') {
            plain += s[i];
            // For "8 000" the count is 1 at the blank, restarts, and ends at 3. "1 00" ends at 2
            // and "1234 567" meets the blank at 4, so both are refused.
            ++group;
        } else if (group > 0 && IsBlank(s, i, &blank)) {
            if (group > 3 || (grouped && group != 3)) {
                return std::nullopt;
            }
            grouped = true;
            group = 0;
            // The loop's own ++i steps over the blank's last byte.
            i += blank - 1;
        } else {
            break;
        }
    }
    if (grouped && group != 3) {
        return std::nullopt;
    }
    bool anyDigit = !plain.empty();
    if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
        plain += '.';
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            plain += s[i];
            anyDigit = true;
        }
    }
    // At least one digit on either side of the separator is enough: "5," and ",5" pass, a lone ","
    // does not.
    if (!anyDigit) {
        return std::nullopt;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            plain += s[i++];
        }
        std::size_t exponentDigits = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            plain += s[i];
            ++exponentDigits;
        }
        if (exponentDigits == 0 || exponentDigits > 3) {
            return std::nullopt;
        }
    }
    // Whatever is left unread, such as a unit or a second separator, rejects the whole text
    // instead of yielding its leading number.
    if (i != s.size()) {
        return std::nullopt;
    }
    if (plain[0] == '.') {
        plain.insert(0, 1, '0');
    }
    // Read in the classic locale whatever the process's one is (Qt sets the user's).
    std::istringstream in(plain);
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // An exponent of three digits can still exceed a double's range, as 1e999 does; that is no
    // number here, not an infinity.
    if (in.fail() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::string Quoted(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Checked only while text remains, so a text of exactly limit characters gets no ellipsis.
        // An escape such as \x1b counts as one character.
        if (shown == limit) {
            out += "…";
            break;
        }
        const auto b = std::uint8_t(text[i]);
        if (b < 0x20 || b == 0x7F) {
            static const char* const kHex = "0123456789abcdef";
            if (b == '\n') {
                out += "\\n";
            } else if (b == '\t') {
                out += "\\t";
            } else if (b == '\r') {
                out += "\\r";
            } else {
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 15];
            }
            ++i;
        } else {
            // Utf8Length gives 0 for a malformed byte; taking at least 1 copies that byte as it is
            // and keeps the loop moving.
            const std::size_t n = std::max<std::size_t>(1, Utf8Length(text, i));
            out.append(text.substr(i, n));
            i += n;
        }
        ++shown;
    }
    return out;
}

}  // namespace vetrel::lab::student
