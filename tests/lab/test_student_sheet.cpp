// SPDX-License-Identifier: GPL-3.0-or-later
// The student's sheet as a library: reading a spreadsheet's save, the sheet's rows and the check
// against the answers, without files or the command line.
#include <cmath>
#include <string>

#include "lab/student/check.h"
#include "lab/student/sheet.h"
#include "lab/student/spreadsheet_text.h"
#include "tests/lab/lab_fixture.h"

namespace vetrel::lab::testing {
namespace {

using student::CellKey;
using student::Field;
using student::Mark;

class StudentSheetTest : public LabTest {
protected:
    // The answers at 0 dB, computed once for the whole program.
    static const Answers& AtZero() {
        static const Answers answers = ComputeAnswers(0);
        return answers;
    }
    static std::string ModelCsv(student::CsvStyle style = student::kLabCsv) {
        return student::SheetCsv(student::ModelSheet(AtZero()), style);
    }
    static student::SheetVerdict Check(const std::string& csv) {
        return student::CheckSheet(student::ReadSheet(csv), AtZero());
    }
    // `csv` with the first line starting with `start` replaced by `line` (CR LF added).
    static std::string Replaced(std::string csv, const std::string& start,
                                const std::string& line) {
        const std::size_t at = csv.find("\r\n" + start);
        EXPECT_NE(at, std::string::npos) << start;
        const std::size_t end = csv.find("\r\n", at + 2);
        return csv.replace(at + 2, end - at - 2, line);
    }
    // The line number of the record that starts with `start`.
    static int LineOf(const std::string& csv, const std::string& start) {
        const std::size_t at = csv.find("\r\n" + start);
        int line = 2;
        for (std::size_t i = 0; i < at; ++i) {
            line += csv[i] == '\n';
        }
        return line;
    }
};

TEST_F(StudentSheetTest, NumbersAsPeopleAndSpreadsheetsWriteThem) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"0.775", 0.775},
        {"0,775", 0.775},
        {" -2,5 ", -2.5},
        {"+20", 20},
        {"\xE2\x88\x92"
         "20",
         -20},  // U+2212, the minus sign
        {"8 000", 8000},
        {"8\xC2\xA0"
         "000,5",
         8000.5},  // a no-break space between the groups
        {"1E-04", 0.0001},
        {"1,5e3", 1500},
        {",5", 0.5},
        {"5.", 5},
        {"-inf", -HUGE_VAL},
        {"-INF", -HUGE_VAL},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0,77,5", std::nullopt},
        {"0.7a", std::nullopt},
        {"abc", std::nullopt},
        {"80 00", std::nullopt},
        {"8000 000 1", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e", std::nullopt},
        {"1e99999", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(student::ParseNumber(c.text), c.value) << c.text;
    }
}

TEST_F(StudentSheetTest, ReadsBothDialectsAndSaysWhereEachCellStands) {
    // vetrel-lab's own: commas, a quoted decimal comma, a quoted line break.
    const student::SpreadsheetText lab =
        student::ReadSpreadsheet("a,\"0,5\",c\r\n\"two\r\nlines\",x\r\nlast,\"q\"\"q\"");
    ASSERT_FALSE(lab.problem);
    EXPECT_EQ(lab.separator, ',');
    EXPECT_EQ(lab.encoding, "UTF-8");
    ASSERT_EQ(lab.records.size(), 3u);
    EXPECT_EQ(lab.records[0].text(2), "0,5");
    EXPECT_EQ(lab.records[1].text(1), "two\r\nlines");
    EXPECT_EQ(lab.records[1].cells[1].line, 3);  // after the quoted line break
    EXPECT_EQ(lab.records[2].line, 4);
    EXPECT_EQ(lab.records[2].text(2), "q\"q");
    // A Russian spreadsheet's: the byte-order mark, semicolons, padding, bare CR line ends.
    const student::SpreadsheetText calc =
        student::ReadSpreadsheet("\xEF\xBB\xBFvetrel-sheet;1;;;\rlimiter;-20;-20;0,0775;;\r;;;;\r");
    ASSERT_FALSE(calc.problem);
    EXPECT_EQ(calc.separator, ';');
    EXPECT_EQ(calc.encoding, "UTF-8 с меткой порядка байтов");
    ASSERT_EQ(calc.records.size(), 3u);
    EXPECT_EQ(calc.records[0].text(1), "vetrel-sheet");
    EXPECT_EQ(calc.records[0].width(), 2);
    EXPECT_EQ(calc.records[1].width(), 4);
    EXPECT_EQ(calc.records[1].cells[3].column, 4);
    EXPECT_EQ(calc.records[2].width(), 0);
    // Excel's plain CSV under a Russian Windows: Windows-1251.
    const student::SpreadsheetText ansi =
        student::ReadSpreadsheet("student;\xC8\xE2\xE0\xED\xEE\xE2 \xA8.\r\n");
    EXPECT_EQ(ansi.encoding, "Windows-1251");
    EXPECT_EQ(ansi.records[0].text(2), "Иванов Ё.");
    // Excel's "Unicode text": UTF-16 with its mark, tabs.
    const student::SpreadsheetText utf16 =
        student::ReadSpreadsheet(std::string("\xFF\xFE"
                                             "a\0\t\0\x16\x04\r\0\n\0",
                                             12));
    EXPECT_EQ(utf16.separator, '\t');
    EXPECT_EQ(utf16.records[0].text(2), "Ж");
    // A quote left open names the line it opened on; NUL bytes are no text.
    const student::SpreadsheetText open = student::ReadSpreadsheet("a,b\r\nc,\"d\r\ne\r\n");
    ASSERT_TRUE(open.problem);
    EXPECT_EQ(open.problem->line, 2);
    EXPECT_EQ(open.problem->column, 2);
    EXPECT_TRUE(student::ReadSpreadsheet(std::string("a,b\0", 4)).problem);
}

TEST_F(StudentSheetTest, TheSheetFilledFromTheModelChecksRightInBothDialects) {
    for (const student::CsvStyle style : {student::kLabCsv, student::kRussianSpreadsheetCsv}) {
        const std::string csv = ModelCsv(style);
        const student::SheetReading reading = student::ReadSheet(csv);
        ASSERT_TRUE(reading.problems.empty()) << reading.problems.front().message;
        const student::SheetVerdict v = student::CheckSheet(reading, AtZero());
        EXPECT_EQ(v.status(), 0) << student::VerdictText("model.csv", v);
        EXPECT_EQ(v.off, 0);
        EXPECT_EQ(v.notMeasured, 0);
        // 41 x 5 + 21 characteristic rows of two readouts; 4 x 3 screen cells; 4 voltages;
        // 10 computed quantities.
        EXPECT_EQ(v.right, (41 * 5 + 21) * 2 + 12 + 4 + 10);
    }
    // The decimal comma where the spreadsheet writes it, and the mark Excel needs.
    const std::string calc = ModelCsv(student::kRussianSpreadsheetCsv);
    EXPECT_EQ(calc.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(calc.find("\r\nsignal;Uс — сигнал на выходе ГЗЧ (устройство «Отключено»);0,775\r\n"),
              std::string::npos);
    EXPECT_NE(ModelCsv().find("\r\nlimiter,10,2.5,1.0335\r\n"), std::string::npos);
}

TEST_F(StudentSheetTest, TheModelsSheetChecksRightAtEveryThreshold) {
    // Down to where everything limits, up to where nothing does (no knee, no attack time): what
    // the model leaves empty is not measured, all else right.
    for (const std::int32_t threshold : {-40, -15, 7, 20, 40}) {
        const Answers answers = ComputeAnswers(threshold);
        const student::SheetReading reading =
            student::ReadSheet(student::SheetCsv(student::ModelSheet(answers)));
        ASSERT_TRUE(reading.problems.empty()) << threshold;
        EXPECT_EQ(reading.sheet.threshold, threshold);
        const student::SheetVerdict v = student::CheckSheet(reading, answers);
        EXPECT_EQ(v.status(), 0) << threshold << "\n" << student::VerdictText("m.csv", v);
        EXPECT_EQ(v.off, 0) << threshold;
        EXPECT_EQ(v.notMeasured == 0, answers.limiting.limits && answers.pulse.settles)
            << threshold;
    }
}

TEST_F(StudentSheetTest, AValueFarOffIsNamedWithItsItemRowAndPlace) {
    const std::string csv = Replaced(ModelCsv(), "limiter,5,", "limiter,5,12,0.895");
    const student::SheetVerdict v = Check(csv);
    EXPECT_EQ(v.status(), 1);
    EXPECT_EQ(v.off, 1);
    const student::CellVerdict& c = v.cells.at("limiter/5/output");
    EXPECT_EQ(c.mark, Mark::Off);
    EXPECT_EQ(c.line, LineOf(csv, "limiter,5,"));
    EXPECT_EQ(c.column, 3);
    // 0 + 5 / 4 = 1.25 dB over the 0 dB threshold.
    EXPECT_EQ(c.message,
              "3.1 Ограничитель уровня, Lвх = 5 дБ, Lвых: 12 дБ — неверно, на стенде "
              "1.25 ± 0.005 дБ (разница +10.75 дБ; строка " +
                  std::to_string(c.line) + ", столбец 3)");
    EXPECT_NE(student::VerdictText("ivanov.csv", v).find("\n  Lвх = 5 дБ, Lвых: 12 дБ — неверно"),
              std::string::npos);
    EXPECT_EQ(v.cells.at("limiter/5/voltage").mark, Mark::Right);
}

TEST_F(StudentSheetTest, ABrokenFileNamesLineAndColumnOfEachFault) {
    std::string csv = ModelCsv();
    csv = Replaced(csv, "limiter,-3,", "limiter,-3,-3,0.5a");            // letters in a number
    csv = Replaced(csv, "compressor,-8,", "compressor,-8,-2,0.6156,7");  // an extra column
    csv = Replaced(csv, "expander,-2,", "expander,-1,-4.00,0.4890");     // -1 dB a second time
    csv = Replaced(csv, "noise,", "noise-level,x,0.4358");               // an unknown item
    csv = Replaced(csv, "clipper,3,", "clipper,33,0,0.775");             // a level of no row
    const student::SheetReading reading = student::ReadSheet(csv);
    const struct {
        const char* start;
        int column;
        const char* says;
    } expected[] = {
        {"limiter,-3,", 4, "не число: «0.5a»"},
        {"clipper,33,", 2, "в таблице «clipper» нет уровня 33 дБ: уровни от -20 до 20 дБ"},
        {"compressor,-8,", 5,
         "лишний столбец: строка «compressor» занимает столбцы 1–4, а в "
         "столбце 5 стоит «7»"},
        {"expander,-1,-4.00", 1, "строка «expander -1» повторена: она уже есть в строке "},
        {"noise-level,", 1, "неизвестная строка «noise-level»: такой нет в листе"},
    };
    ASSERT_EQ(reading.problems.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const student::Problem& p = reading.problems[i];
        EXPECT_EQ(p.line, LineOf(csv, expected[i].start)) << expected[i].start;
        EXPECT_EQ(p.column, expected[i].column) << expected[i].start;
        EXPECT_EQ(p.message.rfind(expected[i].says, 0), 0u) << p.message;
    }
    const student::SheetVerdict v = student::CheckSheet(reading, AtZero());
    EXPECT_EQ(v.status(), 2);
    EXPECT_TRUE(v.cells.empty());  // nothing checked
    // The title block keeps no control characters and no page-long names.
    const student::SheetReading named = student::ReadSheet(
        "vetrel-sheet,1\r\nstudent,Студент,\"Иванов\x1b[31m\r\n  И.\"\r\ngroup,Группа," +
        std::string(300, 'x') + "\r\n");
    ASSERT_TRUE(named.problems.empty());
    EXPECT_EQ(named.sheet.student, "Иванов [31m И.");
    EXPECT_EQ(named.sheet.group.size(), 200u);
    // Not a sheet at all, and a later version.
    const student::SheetReading other = student::ReadSheet("Lвх;Lвых\r\n-20;-20\r\n");
    ASSERT_EQ(other.problems.size(), 1u);
    EXPECT_EQ(other.problems[0].line, 1);
    EXPECT_EQ(other.problems[0].column, 1);
    EXPECT_EQ(student::ReadSheet("vetrel-sheet,2\r\n").problems.at(0).column, 2);
    // A spreadsheet that read the commas as text saved each row quoted in one cell.
    const student::SheetReading oneColumn =
        student::ReadSheet("\"vetrel-sheet,1,Лист\"\r\n\"limiter,-20,-20,0.0775\"\r\n");
    ASSERT_EQ(oneColumn.problems.size(), 1u);
    EXPECT_EQ(oneColumn.problems[0].message.rfind("лист сохранён одним столбцом", 0), 0u);
    EXPECT_EQ(student::ReadSheet("").problems.size(), 1u);
}

TEST_F(StudentSheetTest, APartlyFilledSheetAndAnEmptyOne) {
    // The blank sheet: nothing measured, which is no pass.
    student::Sheet blank;
    const student::SheetVerdict none =
        student::CheckSheet(student::ReadSheet(student::SheetCsv(blank)), AtZero());
    EXPECT_EQ(none.status(), 1);
    EXPECT_EQ(none.right + none.off, 0);
    EXPECT_EQ(none.summary(), "ничего не измерено");

    // The limiter's rows up to 0 dB and the voltages of 3.4, their ψ and gain: right, the rest
    // not measured.
    const student::Sheet model = student::ModelSheet(AtZero());
    student::Sheet part;
    part.student = "Иванов И.";
    for (std::int32_t level = -20; level <= 0; ++level) {
        for (const Field f : {Field::OutputLevel, Field::OutputVoltage}) {
            const std::string key = CellKey("limiter/" + std::to_string(level), f);
            part.set(key, model.value(key));
        }
    }
    for (const char* id : {"noise", "noise-compander", "signal", "signal-compander", "snr",
                           "snr-compander", "gain"}) {
        part.set(CellKey(id, Field::Value), model.value(CellKey(id, Field::Value)));
    }
    const student::SheetVerdict v =
        student::CheckSheet(student::ReadSheet(student::SheetCsv(part)), AtZero());
    EXPECT_EQ(v.status(), 0) << student::VerdictText("part.csv", v);
    EXPECT_EQ(v.right, 21 * 2 + 7);
    EXPECT_EQ(v.off, 0);
    EXPECT_EQ(v.student, "Иванов И.");
    EXPECT_EQ(v.cells.at("limiter/1/output").mark, Mark::NotMeasured);
    EXPECT_EQ(v.cells.at("gain/value").basis, "по вашим напряжениям 3.4");
}

TEST_F(StudentSheetTest, ComputedQuantitiesComeFromTheStudentsOwnNumbers) {
    // A student whose noise voltage reads 0.5 V instead of 0.4358 V: the voltage is off, but ψ
    // = 20 lg(0.775 / 0.5) = 3.81 dB and В = 20 − 3.81 = 16.19 dB follow rightly from it.
    student::Sheet s = student::ModelSheet(AtZero());
    s.set(CellKey("noise", Field::Value), 0.5);
    s.set(CellKey("snr", Field::Value), 3.81);
    s.set(CellKey("gain", Field::Value), 16.19);
    // The compressor's table 1 dB low at -40 dB (-11 instead of -10): dc 11 dB, Kсж 40/11.
    s.set(CellKey("compressor/-40", Field::OutputLevel), -11);
    s.set(CellKey("dc", Field::Value), 11);
    s.set(CellKey("compression-ratio", Field::Value), 3.64);
    const student::SheetVerdict v = student::CheckSheet(s, AtZero());
    EXPECT_EQ(v.cells.at("noise/value").mark, Mark::Off);
    EXPECT_EQ(v.cells.at("compressor/-40/output").mark, Mark::Off);
    for (const char* key : {"snr/value", "gain/value", "dc/value", "compression-ratio/value"}) {
        EXPECT_EQ(v.cells.at(key).mark, Mark::Right) << v.cells.at(key).message;
    }
    EXPECT_EQ(v.off, 2);
    // The model's figures for these would now be wrong by the student's own numbers.
    s.set(CellKey("gain", Field::Value), 15);
    const student::CellVerdict gain = student::CheckSheet(s, AtZero()).cells.at("gain/value");
    EXPECT_EQ(gain.mark, Mark::Off);
    EXPECT_EQ(gain.basis, "по вашим напряжениям 3.4");
    EXPECT_EQ(gain.expectedText, "16.19");
}

TEST_F(StudentSheetTest, ScreenReadingsAtTheTimeBaseUsed) {
    const auto verdictOf = [&](double timeBase, double reading, double value, const char* id) {
        student::Sheet s;
        s.set(CellKey(id, Field::TimeBase), timeBase);
        s.set(CellKey(id, Field::Reading), reading);
        s.set(CellKey(id, Field::Value), value);
        return student::CheckSheet(s, AtZero());
    };
    // 8000 Hz: 2 periods in a division of 0.25 ms, 4 of 0.5 ms; read to half a period in six
    // divisions.
    const student::SheetVerdict fine = verdictOf(0.25, 2, 8000, "fill-frequency");
    EXPECT_EQ(fine.cells.at("fill-frequency/reading").mark, Mark::Right);
    EXPECT_EQ(fine.cells.at("fill-frequency/value").mark, Mark::Right);
    const student::SheetVerdict miscounted = verdictOf(0.5, 3, 6000, "fill-frequency");
    EXPECT_EQ(miscounted.cells.at("fill-frequency/reading").mark, Mark::Off);
    EXPECT_EQ(miscounted.cells.at("fill-frequency/value").mark, Mark::Right);  // 3 / 0.5 ms
    // The attack at 0.5 ms per division, 0.28 ms; at 0.1 ms per division the steady picture's
    // figure is no attack time, and the note says why; 0.3 ms per division is no time base.
    EXPECT_EQ(verdictOf(0.5, 0.56, 0.28, "attack").status(), 0);
    const student::SheetVerdict coarse = verdictOf(0.1, 3.2, 0.32, "attack");
    EXPECT_EQ(coarse.cells.at("attack/reading").mark, Mark::Off);
    EXPECT_NE(coarse.cells.at("attack/reading").message.find("экран короче фазы"),
              std::string::npos)
        << coarse.cells.at("attack/reading").message;
    const student::SheetVerdict none = verdictOf(0.3, 1, 0.3, "attack");
    EXPECT_EQ(none.cells.at("attack/time-base").mark, Mark::Off);
    EXPECT_EQ(none.status(), 1);
    // The pulse's 1 ms phase is 4 divisions at 0.25 ms per division; at 0.1 ms per division
    // it is longer than the screen's six (0.6 ms), so "10 divisions" was never read there. The
    // wrong reading is counted once: the duration itself is the bench's.
    EXPECT_EQ(verdictOf(0.25, 4, 1, "duration").status(), 0);
    const student::SheetVerdict offScreen = verdictOf(0.1, 10, 1, "duration");
    EXPECT_EQ(offScreen.cells.at("duration/reading").mark, Mark::Off);
    EXPECT_NE(offScreen.cells.at("duration/reading").message.find("на экране 6 делений"),
              std::string::npos)
        << offScreen.cells.at("duration/reading").message;
    EXPECT_EQ(offScreen.cells.at("duration/value").mark, Mark::Right);
    EXPECT_EQ(offScreen.status(), 1);
    const student::SheetVerdict wholeScreen = verdictOf(0.5, 6, 3, "duration");
    EXPECT_EQ(wholeScreen.cells.at("duration/reading").message.find("на экране"), std::string::npos)
        << wholeScreen.cells.at("duration/reading").message;
}

TEST_F(StudentSheetTest, TheSheetsNoteNamesTheTimeBasesTheAnswersFindServing) {
    std::string serving;
    for (const TimeBaseReading& t : AtZero().pulse.timeBases) {
        if (t.serves) {
            serving += (serving.empty() ? "" : " или ") + student::NumberText(t.timePerDiv, 2);
        }
    }
    bool found = false;
    for (const student::SectionSpec& s : student::SheetLayout(0)) {
        found = found || s.note.find("при развёртке " + serving + " мс/дел") != std::string::npos;
    }
    EXPECT_TRUE(found) << serving;
}

}  // namespace
}  // namespace vetrel::lab::testing
