// SPDX-License-Identifier: GPL-3.0-or-later
// vetrel-lab sheet, check and report --measured as a student and a teacher run them: the sheet
// written, filled (by the model, by hand, by a spreadsheet under a Russian locale), checked,
// and the student's report, its text and its figures read off the rendered pages.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/lab/lab_fixture.h"

namespace vetrel::lab::testing {
namespace {

class StudentCommandsTest : public LabTest {
protected:
    void SetUp() override {
        LabTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
    }
    QByteArray Read(const QString& name) const {
        QFile f(dir_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }
    void Write(const QString& name, const QByteArray& bytes) const {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    ProgramRun Run(const QStringList& args) const { return RunLabProgram(args, dir_.path()); }
    // The model's sheet in vetrel-lab's own CSV, written by the program.
    QByteArray ModelSheet() {
        const ProgramRun run = Run({"sheet", "--answers", "--csv", "model.csv"});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return Read("model.csv");
    }
    // `csv` with the record that starts with `start` (after a line break) replaced.
    static QByteArray Replaced(QByteArray csv, const QByteArray& start, const QByteArray& line) {
        const qsizetype at = csv.indexOf("\n" + start);
        EXPECT_GE(at, 0) << start.toStdString();
        const qsizetype end = csv.indexOf("\r\n", at + 1);
        return csv.replace(at + 1, end - at - 1, line);
    }
    static int LineOf(const QByteArray& csv, const QByteArray& start) {
        return int(csv.left(csv.indexOf("\n" + start) + 1).count('\n')) + 1;
    }
    QString Poppler(const QString& tool, const QStringList& args) {
        return RunPoppler(dir_.path(), tool, args);
    }
    // Pixels of a page rendered at 100 dpi that are the marks' pure red (what is off), not the
    // threshold line's orange.
    int RedPixels(const QString& pdf, int page) {
        const QString prefix = QStringLiteral("red%1").arg(page);
        Poppler("pdftoppm", {"-png", "-r", "100", "-f", QString::number(page), "-l",
                             QString::number(page), "-singlefile", pdf, prefix});
        const QImage image(dir_.filePath(prefix + ".png"));
        EXPECT_FALSE(image.isNull());
        int red = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 40 && c.blue() < 40;
            }
        }
        return red;
    }
    QTemporaryDir dir_;
};

TEST_F(StudentCommandsTest, TheModelsSheetChecksRightAndABlankOneIsNothingMeasured) {
    ModelSheet();
    const ProgramRun right = Run({"check", "model.csv"});
    EXPECT_EQ(right.status, 0) << right.out.toStdString() << right.err.toStdString();
    EXPECT_TRUE(right.out.startsWith("model.csv: студент —, группа —, дата —; порог 0 дБ\n"))
        << right.out.toStdString();
    EXPECT_TRUE(right.out.endsWith("Итого: верно 478, неверно 0, не измерено 0\n"))
        << right.out.toStdString();
    // At another threshold, the sheet carries it and the check follows.
    ASSERT_EQ(Run({"sheet", "--answers", "--threshold", "-10", "--csv", "m10.csv"}).status, 0);
    EXPECT_TRUE(Read("m10.csv").contains("\r\nlimiter,20,-2.5,0.5812\r\n"));
    EXPECT_EQ(Run({"check", "m10.csv"}).status, 0);

    ASSERT_EQ(Run({"sheet", "--csv", "blank.csv", "--student", "Петров П."}).status, 0);
    const QByteArray blank = Read("blank.csv");
    EXPECT_TRUE(blank.startsWith("vetrel-sheet,1,"));
    EXPECT_TRUE(blank.contains("\r\nstudent,Студент,Петров П.\r\n"));
    EXPECT_TRUE(blank.contains("\r\nlimiter,-20,,\r\n"));
    const ProgramRun none = Run({"check", "blank.csv"});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.out.endsWith("Итого: ничего не измерено\n")) << none.out.toStdString();
}

TEST_F(StudentCommandsTest, AValueFarOffIsNamedAndGivesOne) {
    // The compressor at -20 dB gives -5 dB (-20 / 4); the student wrote -15.
    const QByteArray csv = Replaced(ModelSheet(), "compressor,-20,", "compressor,-20,-15,0.4358");
    Write("off.csv", csv);
    const ProgramRun run = Run({"check", "off.csv"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains(
        "3.2 Сжиматель (компрессор): верно 81, неверно 1, не измерено 0\n"
        "  Lвх = -20 дБ, Lвых: -15 дБ — неверно, на стенде -5 ± 0.005 дБ (разница -10 дБ; строка " +
        QString::number(LineOf(csv, "compressor,-20,")) + ", столбец 3)\n"))
        << run.out.toStdString();
    // The decimal comma asked for is used in the messages too.
    const ProgramRun comma = Run({"check", "off.csv", "--decimal-comma"});
    EXPECT_TRUE(comma.out.contains("на стенде -5 ± 0,005 дБ")) << comma.out.toStdString();
}

TEST_F(StudentCommandsTest, ABrokenFileIsNoSheetAndGivesTwoWithLineAndColumn) {
    QByteArray csv = ModelSheet();
    csv = Replaced(csv, "expander,-5,", "expander,-5,-2O,0.0775");   // a letter O for a zero
    csv = Replaced(csv, "dc,", "dc,\"dc, дБ\",10,10");               // an extra column
    csv = Replaced(csv, "gain,", "gain,\"В, дБ\",15\r\ngain,В,15");  // a row given twice
    csv = Replaced(csv, "signal,", "signa1,Uс,0.775");               // an unknown row
    Write("broken.csv", csv);
    const ProgramRun run = Run({"check", "broken.csv"});
    EXPECT_EQ(run.status, 2);
    const QStringList expected = {
        QStringLiteral("  строка %1, столбец 3: не число: «-2O»").arg(LineOf(csv, "expander,-5,")),
        QStringLiteral("  строка %1, столбец 1: неизвестная строка «signa1»: такой нет в листе")
            .arg(LineOf(csv, "signa1,")),
        QStringLiteral("  строка %1, столбец 4: лишний столбец: строка «dc» занимает столбцы 1–3, "
                       "а в столбце 4 стоит «10»")
            .arg(LineOf(csv, "dc,")),
        QStringLiteral("  строка %1, столбец 1: строка «gain» повторена: она уже есть в строке %2")
            .arg(LineOf(csv, "gain,В,"))
            .arg(LineOf(csv, "gain,\"")),
    };
    EXPECT_TRUE(run.out.startsWith("broken.csv: это не лист измерений, проверка не выполнена:\n"))
        << run.out.toStdString();
    for (const QString& line : expected) {
        EXPECT_TRUE(run.out.contains(line + "\n")) << line.toStdString() << "\n"
                                                   << run.out.toStdString();
    }
    // Any other file is no sheet either; a missing one is named with the reason.
    Write("photo.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    EXPECT_EQ(Run({"check", "photo.png"}).status, 2);
    const ProgramRun missing = Run({"check", "missing.csv"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(
        missing.out.contains("missing.csv: это не лист измерений, проверка не выполнена:\n"
                             "  не удалось открыть: "))
        << missing.out.toStdString();
}

TEST_F(StudentCommandsTest, ARussianSpreadsheetsSaveWithSemicolonsCommasAndAMark) {
    // What LibreOffice Calc or Excel under a Russian locale write after the student typed
    // values into the sheet: the byte-order mark, semicolons, decimal commas, every row padded
    // to the widest, the title cells rewritten without quotes, a date in its own form.
    ASSERT_EQ(Run({"sheet", "--answers", "--csv", "excel.csv", "--excel"}).status, 0);
    QByteArray saved = Read("excel.csv");
    ASSERT_TRUE(saved.startsWith("\xEF\xBB\xBFvetrel-sheet;1;"));
    ASSERT_TRUE(saved.contains("\r\nlimiter;10;2,5;1,0335\r\n"));
    QByteArray padded;
    for (QByteArray line : saved.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
            const int cells = int(line.count(';')) + 1;
            line += QByteArray(std::max(0, 5 - cells), ';') + "\r\n";
        }
        padded += line;
    }
    padded = Replaced(padded, "date;", "date;Дата;02.01.2027;;");
    padded = Replaced(padded, "student;", "student;Студент;Иванов И.;;");
    Write("calc.csv", padded);
    const ProgramRun run = Run({"check", "calc.csv"});
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    EXPECT_TRUE(
        run.out.startsWith("calc.csv: студент Иванов И., группа —, дата 02.01.2027; порог 0 дБ\n"))
        << run.out.toStdString();
    // The same save with one value typed wrong, as a spreadsheet keeps it.
    Write("calc-off.csv", Replaced(padded, "noise;", "noise;Uш;0,5;;"));
    const ProgramRun off = Run({"check", "calc-off.csv"});
    EXPECT_EQ(off.status, 1);
    EXPECT_TRUE(off.out.contains("Uш: 0.5 В — неверно, на стенде 0.4358 ± 0.00005 В"))
        << off.out.toStdString();
}

TEST_F(StudentCommandsTest, APartlyFilledSheetAndAClassWithItsSummary) {
    // A student who did item 3.4 only: right, the rest not measured.
    ASSERT_EQ(Run({"sheet", "--csv", "blank.csv", "--student", "Сидоров С."}).status, 0);
    QByteArray part = Read("blank.csv");
    part = Replaced(part, "noise,", "noise,Uш,0.4358");
    part = Replaced(part, "noise-compander,", "noise-compander,Uш.к,0.0775");
    part = Replaced(part, "signal,", "signal,Uс,0.775");
    part = Replaced(part, "signal-compander,", "signal-compander,Uс.к,0.775");
    part = Replaced(part, "gain,", "gain,В,15");
    Write("sidorov.csv", part);
    const ProgramRun one = Run({"check", "sidorov.csv"});
    EXPECT_EQ(one.status, 0) << one.out.toStdString();
    EXPECT_TRUE(
        one.out.contains("3.4 Напряжения шума и сигнала: верно 4, неверно 0, не измерено 0\n"));
    EXPECT_TRUE(one.out.endsWith("Итого: верно 5, неверно 0, не измерено 473\n"))
        << one.out.toStdString();
    // What a table lacks is listed row by row, each row's empty cells under its name.
    QByteArray gaps = Replaced(ModelSheet(), "limiter,-13,", "limiter,-13,,");
    gaps = Replaced(gaps, "limiter,14,", "limiter,14,3.5,");
    Write("gaps.csv", gaps);
    const ProgramRun gapsRun = Run({"check", "gaps.csv"});
    EXPECT_EQ(gapsRun.status, 0) << gapsRun.out.toStdString();
    EXPECT_TRUE(
        gapsRun.out.contains("3.1 Ограничитель уровня: верно 79, неверно 0, не измерено 3\n"
                             "  не измерено: Lвх = -13 дБ: Lвых, Uвых; Lвх = 14 дБ: Uвых\n"))
        << gapsRun.out.toStdString();

    // A class: one line per file, the worst status, and the teacher's table.
    Write("ivanov.csv", ModelSheet());
    Write("petrov.csv", Replaced(ModelSheet(), "limiter,5,", "limiter,5,12,0.895"));
    Write("empty.csv", "name,mark\r\n");
    const ProgramRun group = Run(
        {"check", "ivanov.csv", "petrov.csv", "sidorov.csv", "empty.csv", "--csv", "class.csv"});
    EXPECT_EQ(group.status, 2);
    const QStringList lines = group.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << group.out.toStdString();
    EXPECT_EQ(lines[0], "ivanov.csv: студент не указан: верно 478, неверно 0, не измерено 0");
    EXPECT_EQ(lines[1], "petrov.csv: студент не указан: верно 477, неверно 1, не измерено 0");
    EXPECT_EQ(lines[2], "sidorov.csv: Сидоров С.: верно 5, неверно 0, не измерено 473");
    EXPECT_TRUE(lines[3].startsWith("empty.csv: не лист измерений: строка 1, столбец 1: "));
    EXPECT_EQ(lines[4],
              "Листов: 4; в допуске: 2, с ошибками или пустых: 1, не листов измерений: 1");
    const QStringList table =
        QString::fromUtf8(Read("class.csv")).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(table.size(), 5);
    EXPECT_EQ(table[0],
              "файл,студент,группа,дата,\"порог, дБ\",верно,неверно,не измерено,код,"
              "замечание");
    EXPECT_EQ(table[1], "ivanov.csv,,,,0,478,0,0,0,");
    EXPECT_TRUE(
        table[2].startsWith("petrov.csv,,,,0,477,1,0,1,\"3.1 Ограничитель уровня, Lвх = 5 "
                            "дБ, Lвых: 12 дБ — неверно"))
        << table[2].toStdString();
    EXPECT_EQ(table[3], "sidorov.csv,Сидоров С.,,,0,5,0,473,0,");
    EXPECT_TRUE(table[4].startsWith("empty.csv,,,,,,,,2,")) << table[4].toStdString();
    // The summary on the standard output is the same table alone, for a pipe; the status tells.
    const ProgramRun piped = Run({"check", "ivanov.csv", "petrov.csv", "--csv", "-"});
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.out.split("\r\n", Qt::SkipEmptyParts), table.mid(0, 3))
        << piped.out.toStdString();

    // A name typed as a formula stays text in the teacher's spreadsheet.
    Write("formula.csv", Replaced(ModelSheet(), "student,",
                                  "student,Студент,\"=HYPERLINK(\"\"http://x\"\";\"\"5\"\")\""));
    ASSERT_EQ(Run({"check", "formula.csv", "--csv", "f.csv", "--excel"}).status, 0);
    const QString excel = QString::fromUtf8(Read("f.csv"));
    EXPECT_TRUE(
        excel.contains("\r\nformula.csv;\"'=HYPERLINK(\"\"http://x\"\";\"\"5\"\")\";;;0;478;"))
        << excel.toStdString();
}

TEST_F(StudentCommandsTest, TheStudentsReportShowsTheirTablesPointsAndWhatIsOff) {
#ifdef _WIN32
    GTEST_SKIP() << "the PDF is read with poppler's tools, which run on Linux only";
#endif
    // Ivanov's sheet: the model's values but the limiter at +5 dB, 12 dB for 1.25 dB.
    QByteArray csv = Replaced(ModelSheet(), "limiter,5,", "limiter,5,12,0.895");
    csv = Replaced(csv, "student,", "student,Студент,Иванов И.");
    csv = Replaced(csv, "group,", "group,Группа,РТ-31");
    csv = Replaced(csv, "date,", "date,Дата,02.01.2027");
    Write("ivanov.csv", csv);
    const ProgramRun run = Run({"report", "--measured", "ivanov.csv", "--output", "ivanov.pdf"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QString text = Poppler("pdftotext", {"ivanov.pdf", "-"}).simplified();
    for (const char* expected :
         {"Отчёт о лабораторной работе", "Студент: Иванов И. Группа: РТ-31 Дата: 02.01.2027",
          "Проверка по модели стенда: верно 477, неверно 1, не измерено 0.",
          "3.1. Ограничитель уровня", "12 ✗",
          "✗ Lвх = 5 дБ, Lвых: 12 дБ — неверно, на стенде 1.25 ± 0.005 дБ (разница +10.75 дБ",
          "Рис. 1. Амплитудная характеристика ограничителя уровня",
          "Рис. 3. Амплитудные характеристики сжимателя и расширителя",
          "Рис. 5. Амплитудная характеристика компандера с генератором шума",
          "3.4. Напряжения шума и сигнала", "0.4358", "3.1–3.4. Найденные величины"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    }
    // A page for each characteristic with its plot (the compressor's and the expander's
    // together), one for the readings and results.
    const QString info = Poppler("pdfinfo", {"ivanov.pdf"});
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 842")));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+6\\n"))) << info.toStdString();
    // What is off is red on the first page (the cell and the plot's cross and the remark), and
    // nowhere on the clipper's page, where all is right.
    EXPECT_GT(RedPixels("ivanov.pdf", 1), 40);
    EXPECT_EQ(RedPixels("ivanov.pdf", 2), 0);

    // The same sheet all right: no red at all on the first page, beyond the plot's threshold
    // line, which is orange and not counted.
    Write("right.csv", ModelSheet());
    ASSERT_EQ(Run({"report", "--measured", "right.csv", "--output", "right.pdf"}).status, 0);
    EXPECT_EQ(RedPixels("right.pdf", 1), 0);

    // HTML: the same content with the plots inside.
    ASSERT_EQ(Run({"report", "--measured", "ivanov.csv", "--output", "ivanov.html"}).status, 0);
    const QString html = QString::fromUtf8(Read("ivanov.html"));
    EXPECT_TRUE(html.contains("Студент:</td><td>Иванов И.</td>"));
    EXPECT_TRUE(html.contains("font-weight: bold;\">12 ✗</td>"));
    EXPECT_EQ(html.count("<img src=\"data:image/svg+xml;base64,"), 5);
}

TEST_F(StudentCommandsTest, ThePrintedSheetBlankAndFilled) {
#ifdef _WIN32
    GTEST_SKIP() << "the PDF is read with poppler's tools, which run on Linux only";
#endif
    ASSERT_EQ(Run({"sheet", "--output", "list.pdf", "--group", "РТ-31"}).status, 0);
    const QString blank = Poppler("pdftotext", {"list.pdf", "-"}).simplified();
    for (const char* expected :
         {"Лист измерений", "Группа: РТ-31", "3.1. Ограничитель уровня",
          "Настройки стенда: синус 8000 Гц; порог 0 дБ; генератор шума выключен; уровень ГЗЧ "
          "от -20 до +20 дБ через 1 дБ",
          "2.1. Пикосрезатель", "3.2. Компандер с генератором шума",
          "3.3. Отсчёты по экрану осциллографа", "Развёртка, мс/дел",
          "Uш.к — шум с компандерной системой", "Kсж = Dвх / dc"}) {
        EXPECT_TRUE(blank.contains(QString::fromUtf8(expected))) << expected;
    }
    EXPECT_FALSE(blank.contains("0.4358"));  // nothing filled in
    ASSERT_EQ(Run({"sheet", "--answers", "--output", "answers.html"}).status, 0);
    const QString filled = QString::fromUtf8(Read("answers.html"));
    EXPECT_TRUE(filled.contains("значения модели стенда"));
    EXPECT_TRUE(filled.contains("<td align=\"right\">0.4358</td>"));
}

TEST_F(StudentCommandsTest, MistakesOnTheCommandLine) {
    const struct {
        const char* name;
        QStringList args;
        const char* message;
    } cases[] = {
        {"sheet_nothing",
         {"sheet"},
         "укажите, что записать: --output ФАЙЛ.pdf|ФАЙЛ.html и (или) --csv ФАЙЛ"},
        {"sheet_format",
         {"sheet", "--output", "list.odt"},
         "лист --output «list.odt»: формат выбирается по имени файла, оно должно оканчиваться "
         "на .pdf или .html"},
        {"check_no_files", {"check"}, "укажите файлы листов: vetrel-lab check ФАЙЛ..."},
        {"check_unknown_option",
         {"check", "a.csv", "--answers"},
         "неизвестный параметр --answers команды check"},
        {"report_threshold_and_sheet",
         {"report", "--measured", "a.csv", "--threshold", "5", "--output", "r.pdf"},
         "с --measured порог берётся из листа измерений; --threshold не указывается"},
        {"report_no_sheet",
         {"report", "--measured", "none.csv", "--output", "r.pdf"},
         "лист --measured «none.csv»: не удалось открыть: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Run(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("vetrel-lab: ошибка: ") +
                                       QString::fromUtf8(c.message)))
            << run.err.toStdString();
    }
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
    // A file named like an option is taken after "--".
    Write("-odd.csv", ModelSheet());
    EXPECT_EQ(Run({"check", "--", "-odd.csv"}).status, 0);
}

}  // namespace
}  // namespace vetrel::lab::testing
