// SPDX-License-Identifier: GPL-3.0-or-later
// The notebook beside the bench in the page (notebook.js): the measurement sheet's layout, the
// check and the CSV of vetrel-lab, compiled into the bench's program and called from the page's
// script as plain C functions. The page keeps what the student typed, as typed, in the
// browser's storage; everything that reads, checks or writes a sheet happens here, with the same
// code as `vetrel-lab sheet`, `check` and `report --measured`.
//
// The calls, from the page's script (Module._name):
//
//   vetrel_notebook_layout(threshold)   JSON: the sheet's tables, rows and cell keys
//   vetrel_notebook_clear()             forgets the notebook's values
//   vetrel_notebook_set(key, text)      a cell (its CellKey) or "student", "group", "date",
//                                       "threshold", as typed; 0 taken (empty: not measured),
//                                       1 not a number, 2 no such cell, 3 threshold out of range
//   vetrel_notebook_threshold()         the threshold the notebook's sheet is for, dB
//   vetrel_notebook_check()             JSON: the verdict on every cell, as `check` gives it
//   vetrel_notebook_csv()               the sheet's CSV, as `sheet --csv` writes it
//   vetrel_notebook_input(size)         room for a file's bytes, written by the page, then
//   vetrel_notebook_read(size)          JSON: the file read as `check` reads it
//   vetrel_notebook_report()            the student's report as PDF: its size in bytes, then
//   vetrel_notebook_bytes()             where they are; -1 and the error's text on failure
//
// Strings come in and go out as NUL-terminated UTF-8; a returned string or the report's bytes
// stay valid until the next call. The answers are measured on the model once per threshold (about a
// second in the page) and kept.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <QByteArray>

#include "lab/answers/answers.h"
#include "lab/report/student_pages.h"
#include "lab/student/check.h"
#include "lab/student/sheet.h"
#include "lab/student/spreadsheet_text.h"

namespace {

using namespace vetrel::lab;
using namespace vetrel::lab::student;

// The regulators' threshold range the sheet accepts, dB (as ReadSheet does).
constexpr int kThresholdMin = -40;
constexpr int kThresholdMax = 40;

// The decimal separator of the values the notebook shows: the page is in Russian.
constexpr char kShownDecimal = ',';
// Enough digits to give back any value a file holds.
constexpr int kShownDecimals = 9;

struct Notebook {
    Sheet sheet;
    std::set<std::string> cellKeys;  // every fillable cell of the layout
};

Notebook& State() {
    static Notebook notebook = [] {
        Notebook n;
        for (const SectionSpec& section : SheetLayout(0)) {
            for (const RowSpec& row : section.rows) {
                for (const Field field : row.fields) {
                    n.cellKeys.insert(CellKey(row.key(), field));
                }
            }
        }
        return n;
    }();
    return notebook;
}

const Answers& AnswersFor(std::int32_t threshold) {
    static std::map<std::int32_t, Answers> measured;
    auto it = measured.find(threshold);
    if (it == measured.end()) {
        it = measured.emplace(threshold, ComputeAnswers(threshold)).first;
    }
    return it->second;
}

// What a call hands back; valid until the next call.
std::string& Result() {
    static std::string result;
    return result;
}

const char* Give(std::string text) {
    Result() = std::move(text);
    return Result().c_str();
}

// A JSON object or array written as it goes: the caller names the keys and nests the parts.
class Json {
public:
    Json& open(char bracket) {
        comma();
        out_ += bracket;
        first_ = true;
        return *this;
    }
    Json& close(char bracket) {
        out_ += bracket;
        first_ = false;
        return *this;
    }
    Json& key(std::string_view name) {
        comma();
        string(name);
        out_ += ':';
        first_ = true;  // the value follows without a comma
        return *this;
    }
    Json& text(std::string_view value) {
        comma();
        string(value);
        return *this;
    }
    Json& number(long long value) {
        comma();
        out_ += std::to_string(value);
        return *this;
    }
    Json& boolean(bool value) {
        comma();
        out_ += value ? "true" : "false";
        return *this;
    }
    Json& null() {
        comma();
        out_ += "null";
        return *this;
    }
    std::string take() { return std::move(out_); }

private:
    void comma() {
        if (!first_) {
            out_ += ',';
        }
        first_ = false;
    }
    // UTF-8 passes through; quotes, backslashes and control characters are escaped.
    void string(std::string_view s) {
        out_ += '"';
        for (const char c : s) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (u < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
                out_ += escaped;
            } else {
                out_ += c;
            }
        }
        out_ += '"';
    }

    std::string out_;
    bool first_ = true;
};

std::string FieldShown(Field field) {
    switch (field) {
        case Field::OutputLevel:
            return "Lвых, дБ";
        case Field::OutputVoltage:
            return "Uвых, В";
        case Field::TimeBase:
            return "развёртка, мс/дел";
        case Field::Reading:
            return "отсчёт";
        case Field::Value:
            return "значение";
    }
    return {};
}

std::string LayoutJson(std::int32_t threshold) {
    Json j;
    j.open('{').key("threshold").number(threshold).key("sections").open('[');
    for (const SectionSpec& s : SheetLayout(threshold)) {
        j.open('{');
        j.key("item").text(s.item).key("title").text(s.title);
        j.key("settings").text(s.settings).key("note").text(s.note);
        j.key("characteristic").boolean(s.device.has_value());
        j.key("header").open('[');
        for (const std::string& h : s.header) {
            j.text(h);
        }
        j.close(']');
        j.key("rows").open('[');
        for (const RowSpec& r : s.rows) {
            j.open('{');
            j.key("key").text(r.key());
            j.key("label").text(r.level ? std::to_string(*r.level) : r.label);
            j.key("cells").open('[');
            for (const Field f : r.fields) {
                j.open('{').key("key").text(CellKey(r.key(), f));
                j.key("field").text(FieldName(f)).key("shown").text(FieldShown(f)).close('}');
            }
            j.close(']').close('}');
        }
        j.close(']').close('}');
    }
    j.close(']').close('}');
    return j.take();
}

const char* MarkName(Mark mark) {
    switch (mark) {
        case Mark::Right:
            return "right";
        case Mark::Off:
            return "off";
        case Mark::NotMeasured:
            return "none";
    }
    return "none";
}

void ProblemsJson(Json& j, const std::vector<Problem>& problems) {
    j.key("problems").open('[');
    for (const Problem& p : problems) {
        j.open('{').key("line").number(p.line).key("column").number(p.column);
        j.key("message").text(p.message).close('}');
    }
    j.close(']');
}

std::string VerdictJson(const SheetVerdict& v) {
    Json j;
    j.open('{');
    j.key("status").number(v.status()).key("summary").text(v.summary());
    j.key("right")
        .number(v.right)
        .key("off")
        .number(v.off)
        .key("notMeasured")
        .number(v.notMeasured);
    j.key("text").text(VerdictText("тетрадь", v));
    ProblemsJson(j, v.problems);
    j.key("sections").open('[');
    for (const SectionVerdict& s : v.sections) {
        j.open('{').key("item").text(s.item).key("title").text(s.title);
        j.key("right").number(s.right).key("off").number(s.off);
        j.key("notMeasured").number(s.notMeasured).close('}');
    }
    j.close(']');
    j.key("cells").open('{');
    for (const auto& [key, c] : v.cells) {
        j.key(key).open('{');
        j.key("mark").text(MarkName(c.mark)).key("message").text(c.message);
        j.key("expected").text(c.expectedText).key("tolerance").text(c.toleranceText);
        j.key("unit").text(c.unit).key("basis").text(c.basis).key("note").text(c.note);
        j.close('}');
    }
    j.close('}').close('}');
    return j.take();
}

std::string ShownValue(const std::optional<double>& value) {
    if (!value) {
        return {};
    }
    if (std::isinf(*value)) {
        return *value < 0 ? "-inf" : "inf";
    }
    return NumberText(*value, kShownDecimals, kShownDecimal);
}

std::string ReadingJson(const SheetReading& r) {
    Json j;
    j.open('{');
    ProblemsJson(j, r.problems);
    j.key("encoding").text(r.encoding);
    j.key("student").text(r.sheet.student).key("group").text(r.sheet.group);
    j.key("date").text(r.sheet.date).key("threshold").number(r.sheet.threshold);
    j.key("cells").open('{');
    for (const auto& [key, entry] : r.sheet.cells) {
        if (entry.value) {
            j.key(key).text(ShownValue(entry.value));
        }
    }
    j.close('}').close('}');
    return j.take();
}

std::string ErrorJson(const char* what) {
    Json j;
    j.open('{').key("error").text(what).close('}');
    return j.take();
}

QByteArray& Bytes() {
    static QByteArray bytes;
    return bytes;
}

std::string& Input() {
    static std::string input;
    return input;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* vetrel_notebook_layout(int threshold) {
    try {
        return Give(LayoutJson(threshold));
    } catch (const std::exception& e) {
        return Give(ErrorJson(e.what()));
    }
}

EMSCRIPTEN_KEEPALIVE void vetrel_notebook_clear() {
    State().sheet = Sheet{};
}

EMSCRIPTEN_KEEPALIVE int vetrel_notebook_set(const char* key, const char* text) {
    Notebook& n = State();
    const std::string k = key;
    const std::string t = text;
    if (k == "student") {
        n.sheet.student = t;
        return 0;
    }
    if (k == "group") {
        n.sheet.group = t;
        return 0;
    }
    if (k == "date") {
        n.sheet.date = t;
        return 0;
    }
    const bool blank = t.find_first_not_of(" \t\u00a0") == std::string::npos;
    if (k == "threshold") {
        if (blank) {
            n.sheet.threshold = 0;
            return 0;
        }
        const std::optional<double> v = ParseNumber(t);
        if (!v || *v != std::nearbyint(*v)) {
            return 1;
        }
        if (*v < kThresholdMin || *v > kThresholdMax) {
            return 3;
        }
        n.sheet.threshold = static_cast<std::int32_t>(*v);
        return 0;
    }
    if (!n.cellKeys.contains(k)) {
        return 2;
    }
    if (blank) {
        n.sheet.set(k, std::nullopt);
        return 0;
    }
    // A cell that is no number is left out of the sheet: the page shows it as such and never
    // hands a sheet on without it.
    const std::optional<double> v = ParseNumber(t);
    n.sheet.set(k, v);
    return v ? 0 : 1;
}

EMSCRIPTEN_KEEPALIVE int vetrel_notebook_threshold() {
    return State().sheet.threshold;
}

EMSCRIPTEN_KEEPALIVE const char* vetrel_notebook_check() {
    try {
        const Sheet& sheet = State().sheet;
        return Give(VerdictJson(CheckSheet(sheet, AnswersFor(sheet.threshold))));
    } catch (const std::exception& e) {
        return Give(ErrorJson(e.what()));
    }
}

EMSCRIPTEN_KEEPALIVE const char* vetrel_notebook_csv() {
    return Give(SheetCsv(State().sheet, kLabCsv));
}

EMSCRIPTEN_KEEPALIVE char* vetrel_notebook_input(int size) {
    Input().assign(static_cast<std::size_t>(size < 0 ? 0 : size), '\0');
    return Input().data();
}

EMSCRIPTEN_KEEPALIVE const char* vetrel_notebook_read(int size) {
    try {
        const std::string_view bytes(Input().data(),
                                     std::min<std::size_t>(Input().size(), std::size_t(size)));
        const std::string json = ReadingJson(ReadSheet(bytes));
        Input().clear();
        return Give(json);
    } catch (const std::exception& e) {
        return Give(ErrorJson(e.what()));
    }
}

// The report of `vetrel-lab report --measured` for the CSV that vetrel_notebook_csv gives: the
// sheet goes through that CSV and is read back as the command reads the file, so that the
// report is the command's for the file the student downloads, to the line numbers its messages
// name.
EMSCRIPTEN_KEEPALIVE int vetrel_notebook_report() {
    Bytes().clear();
    try {
        const SheetReading reading = ReadSheet(SheetCsv(State().sheet, kLabCsv));
        if (!reading.problems.empty()) {
            Give(reading.problems.front().message);
            return -1;
        }
        const Answers& answers = AnswersFor(reading.sheet.threshold);
        const SheetVerdict verdict = CheckSheet(reading.sheet, answers);
        Bytes() = StudentReportPdf(reading.sheet, verdict, answers);
        return static_cast<int>(Bytes().size());
    } catch (const std::exception& e) {
        Give(e.what());
        return -1;
    }
}

EMSCRIPTEN_KEEPALIVE const char* vetrel_notebook_bytes() {
    return Bytes().constData();
}

EMSCRIPTEN_KEEPALIVE const char* vetrel_notebook_error() {
    return Result().c_str();
}

}  // extern "C"
