// SPDX-License-Identifier: GPL-3.0-or-later
// vetrel-lab check: students' filled sheets against the bench.
#include <map>

#include "lab/answers/answers.h"
#include "lab/commands/cli.h"
#include "lab/commands/command.h"
#include "lab/common/csv.h"
#include "lab/student/check.h"
#include "lab/student/sheet.h"

namespace vetrel::lab {

namespace {

// Its line in the program's help.
const char* const kSummary = "проверка заполненных листов измерений по модели стенда";

// The text stops right after the hand-written ФАЙЛ... entry because CommandHelp puts the option
// list there. ФАЙЛ... is an argument and has no row in Table(), so its description has to be
// aligned by hand with column kHelpColumn.
const char* const kHelpTop =
    R"(Использование: vetrel-lab check ФАЙЛ... [--csv ФАЙЛ] [--excel]

Проверяет листы измерений, заполненные студентами (CSV, как его пишет vetrel-lab sheet --csv
или как его сохраняют LibreOffice и Excel: поля через «,» или «;», десятичная точка или
запятая, UTF-8 с меткой порядка байтов или без неё, Windows-1251, UTF-16 с меткой порядка
байтов — «Текст Юникод» Excel). Каждое значение сравнивается с моделью стенда при пороге,
записанном в листе, с допуском, который следует из того, что студент может прочитать: половина последнего разряда индикатора (0.005 дБ, 0.00005 В);
для отсчётов по экрану — промежуток между вершинами синуса (0.0625 мс при 8000 Гц) и столбец
экрана при той развёртке, что указана в листе. Время срабатывания и восстановления читается
при 0.25 и 0.5 мс/дел; при 0.1 мс/дел установившийся рисунок начинается не со скачка, а при
1.0 и 1.5 мс/дел вершины синуса скачут по высоте, и такие отсчёты не засчитываются. Найденные
величины (Uвых.ном., D, d, dc, dp, коэффициенты, ψ, ψк, выигрыш) пересчитываются по собственным
таблицам и отсчётам студента. Пустая ячейка — «не измерено», это не ошибка.

Один файл — отчёт по каждой таблице: сколько верно, что неверно и на сколько (с номером строки
и столбца), что не измерено. Несколько файлов (листы группы) — по строке на файл.

Параметры:
  ФАЙЛ...      листы; "-" — стандартный ввод
)";

// Opens with a line break, which leaves a blank line after the option list. The codes explained
// here are the ones Run returns, so a change in how it combines them must be made in this text as
// well.
const char* const kHelpBottom = R"(
Коды завершения:
  0  все заполненные значения в допуске
  1  есть значение вне допуска или в листе ничего не измерено (или не удалось записать --csv)
  2  файл не лист измерений (буквы в числе, лишний столбец, повторённая или неизвестная
     строка — с номером строки и столбца; файл не прочитан) или ошибка в командной строке
При нескольких файлах — наибольший из их кодов.

Пример:
  vetrel-lab check ivanov.csv
  vetrel-lab check группа-РТ-31/*.csv --csv сводка.csv
)";

// Its options, in the order of its help, whose entries start in column 15.
const OptionTable& Table() {
    // The help text and the parser both take their rows from here, so a new option appears in
    // both. A null value word, as for --excel, makes the row a switch, and Options::parse then
    // refuses --excel=1.
    static const OptionTable kTable = {
        {"--csv", "ФАЙЛ",
         "сводная таблица для преподавателя: файл, студент, группа, дата, порог, число\n"
         "верных, неверных и не измеренных значений, код, первое замечание; \"-\" — на\n"
         "стандартный вывод вместо отчёта по листам"},
        {"--excel", nullptr,
         "сводная таблица для Excel и LibreOffice с русскими настройками: поля через «;»,\n"
         "метка порядка байтов UTF-8"},
    };
    return kTable;
}

// With its two leading blanks "  --csv ФАЙЛ" is 12 characters long; it is padded to 14 and one
// blank follows, so the entry starts at 15.
constexpr int kHelpColumn = 15;

// One is kept for each file named, an unreadable one too, so the rows and the totals account for
// the whole command line.
struct Checked {
    QString name;
    student::SheetVerdict verdict;
};

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// The first remark on a sheet, for the summary's last column.
QString FirstRemark(const student::SheetVerdict& v) {
    // Problems go first: SummaryCsv leaves the counts of such a file blank, so this remark is what
    // explains the row.
    if (!v.problems.empty()) {
        return Text(v.summary());
    }
    // The sections and the keys within them set the order, so the remark follows the sections'
    // listing and not the order of the cells container. A key without an entry in cells would make
    // at() throw.
    for (const student::SectionVerdict& s : v.sections) {
        for (const std::string& key : s.cells) {
            const student::CellVerdict& c = v.cells.at(key);
            if (c.mark == student::Mark::Off) {
                return Text(c.message);
            }
        }
    }
    // No listed cell is off here. With nothing right either, the summary explains why; otherwise
    // the remark stays empty.
    return v.right == 0 ? Text(v.summary()) : QString();
}

// A text cell of the teacher's table as a spreadsheet must show it: what a student typed may
// start with "=", "+", "-" or "@", which Excel and LibreOffice would run as a formula (a link
// out, a command); an apostrophe before it keeps it text.
QString AsText(const QString& cell) {
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    // The test for an empty cell must come first, since front() needs a character. Only that first
    // character counts: "=1+1" becomes "'=1+1", while "a=1" is returned unchanged.
    return !cell.isEmpty() && kFormulaStarts.contains(cell.front()) ? QLatin1Char('\'') + cell
                                                                    : cell;
}

// Builds one record per file in command-line order, then writes the same records in one of two
// formats. Fields match the header by position alone, so a new column has to go into both lists at
// the same place.
QByteArray SummaryCsv(const std::vector<Checked>& checked, bool excel) {
    const QStringList header = {QStringLiteral("файл"),      QStringLiteral("студент"),
                                QStringLiteral("группа"),    QStringLiteral("дата"),
                                QStringLiteral("порог, дБ"), QStringLiteral("верно"),
                                QStringLiteral("неверно"),   QStringLiteral("не измерено"),
                                QStringLiteral("код"),       QStringLiteral("замечание")};
    std::vector<QStringList> rows;
    for (const Checked& c : checked) {
        const student::SheetVerdict& v = c.verdict;
        // When there are problems, the threshold and the three counts stay blank, because a 0
        // there would read as a result. The status column is filled in either case.
        const bool sheet = v.problems.empty();
        // Numbers do not go through AsText: a negative threshold would get an apostrophe and turn
        // into text.
        rows.push_back({AsText(c.name), AsText(Text(v.student)), AsText(Text(v.group)),
                        AsText(Text(v.date)), sheet ? QString::number(v.threshold) : QString(),
                        sheet ? QString::number(v.right) : QString(),
                        sheet ? QString::number(v.off) : QString(),
                        sheet ? QString::number(v.notMeasured) : QString(),
                        QString::number(v.status()), AsText(FirstRemark(v))});
    }
    if (!excel) {
        CsvWriter csv;
        csv.addRecord(header);
        for (const QStringList& row : rows) {
            csv.addRecord(row);
        }
        return csv.data();
    }
    // The same records with semicolons, as a Russian spreadsheet reads them.
    QByteArray bytes = "\xEF\xBB\xBF";
    // Quotes a field only when it holds a semicolon, a quote or a line break. A comma needs no
    // quotes here, since it does not separate fields.
    auto add = [&bytes](const QStringList& fields) {
        QStringList quoted;
        for (QString f : fields) {
            if (f.contains(QLatin1Char(';')) || f.contains(QLatin1Char('"')) ||
                f.contains(QLatin1Char('\n')) || f.contains(QLatin1Char('\r'))) {
                // Inner quotes are doubled before the outer pair is added; the other way round,
                // the outer pair would be doubled too. The field a;"b" comes out as "a;""b""".
                f.replace(QLatin1String("\""), QLatin1String("\"\""));
                f = QLatin1Char('"') + f + QLatin1Char('"');
            }
            quoted << f;
        }
        bytes += quoted.join(QLatin1Char(';')).toUtf8() + "\r\n";
    };
    add(header);
    for (const QStringList& row : rows) {
        add(row);
    }
    return bytes;
}

int Run(const Options& options, Outputs& outputs) {
    const QList<Argument>& files = options.arguments();
    // Options::parse accepts a line without files, so the test is made here, before any output is
    // declared. It also guarantees that checked has at least one entry below.
    if (files.isEmpty()) {
        throw UsageError(QStringLiteral("укажите файлы листов: vetrel-lab check ФАЙЛ..."));
    }
    const QString csv = QStringLiteral("--csv");
    if (options.has(QStringLiteral("--excel")) && !options.has(csv)) {
        throw UsageError(
            QStringLiteral("--excel относится к сводной таблице: укажите и --csv ФАЙЛ"));
    }
    // The index is kept for set() at the end; -1 marks a run without a summary.
    const int summary = options.has(csv) ? outputs.declare(csv, options.path(csv)) : -1;

    std::map<std::int32_t, Answers> answers;  // by threshold: a class shares one
    std::vector<Checked> checked;
    int status = kExitOk;
    for (const Argument& file : files) {
        Checked c;
        c.name = file.text == QLatin1String("-") ? QStringLiteral("стандартный ввод")
                                                 : Echoed(file.text);
        QString error;
        const QByteArray bytes = ReadSheetFile(file, &error);
        // An unreadable file does not end the run: its error becomes a problem in its own verdict,
        // and the files after it are still checked.
        if (!error.isEmpty()) {
            c.verdict.problems.push_back({0, 0, error.toStdString()});
        } else {
            const student::SheetReading reading = student::ReadSheet(bytes.toStdString());
            const std::int32_t threshold = reading.sheet.threshold;
            auto it = answers.find(threshold);
            // Answers are computed once per distinct threshold: twenty sheets that share one call
            // ComputeAnswers once.
            if (it == answers.end()) {
                it = answers.emplace(threshold, ComputeAnswers(threshold)).first;
            }
            c.verdict = student::CheckSheet(reading, it->second);
        }
        // The worst file decides: statuses 0, 2 and 1 give 2. The status has to be read before c
        // is moved from on the next line.
        status = std::max(status, c.verdict.status());
        checked.push_back(std::move(c));
    }

    QString text;
    if (checked.size() == 1) {
        text =
            Text(student::VerdictText(checked.front().name.toStdString(), checked.front().verdict));
    } else {
        int right = 0;
        int off = 0;
        int broken = 0;
        for (const Checked& c : checked) {
            text += Text(student::VerdictLine(c.name.toStdString(), c.verdict));
            // The nested conditional below picks a variable, not a value, so ++ raises the chosen
            // counter. Statuses 0, 1, 2, 0 give right 2, off 1 and broken 1.
            const int s = c.verdict.status();
            (s == 0 ? right : s == 1 ? off : broken)++;
        }
        text += QStringLiteral("Листов: ") + QString::number(checked.size()) +
                QStringLiteral("; в допуске: ") + QString::number(right) +
                QStringLiteral(", с ошибками или пустых: ") + QString::number(off) +
                QStringLiteral(", не листов измерений: ") + QString::number(broken) +
                QLatin1Char('\n');
    }
    // The table is handed over whatever the status is, so a group with failed sheets gets one as
    // well.
    if (summary >= 0) {
        outputs.set(summary, SummaryCsv(checked, options.has(QStringLiteral("--excel"))));
    }
    // A summary on the standard output stays a CSV a pipe can read: the text is left out, as
    // a characteristic's table is for its CSV; the status still tells.
    if (summary < 0 || !outputs.isStandardOutput(summary)) {
        outputs.print(text);
    }
    return status;
}

}  // namespace

// Integer division turns the limit in bytes into whole MiB: 4194304 gives 4. A limit between two
// whole MiB would be shown rounded down.
QString SheetTooLarge() {
    return QStringLiteral("файл больше ") + QString::number(kLargestSheet / 1024 / 1024) +
           QStringLiteral(" МиБ: это не лист измерений");
}

const Command& CheckCommand() {
    // Has to be built before command and live as long, because command keeps a bare pointer into
    // these bytes.
    static const QByteArray kHelp = CommandHelp(kHelpTop, Table(), kHelpColumn, kHelpBottom);
    static Command command = [] {
        // The null here is run, so runWithStatus has to be set below; RunCommandLine tests that
        // one first.
        Command c = {"check", kSummary, kHelp.constData(), Table(), nullptr};
        c.takesFiles = true;
        c.runWithStatus = &Run;
        return c;
    }();
    return command;
}

}  // namespace vetrel::lab
