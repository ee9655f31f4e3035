// SPDX-License-Identifier: GPL-3.0-or-later
// vetrel-lab sheet: the exercise's measurement sheet, to print (PDF, HTML) and to fill in (CSV).
#include <QLocale>

#include "lab/answers/answers.h"
#include "lab/commands/command.h"
#include "lab/report/student_pages.h"
#include "lab/student/check.h"
#include "lab/student/sheet.h"

namespace vetrel::lab {

namespace {

// Its line in the program's help.
const char* const kSummary =
    "лист измерений для студента: PDF или HTML для печати, CSV для заполнения";

// The closing heading states the rule that Run enforces first: at least one of the two outputs has
// to be named.
const char* const kHelpTop =
    R"(Использование: vetrel-lab sheet [--output ФАЙЛ.pdf|ФАЙЛ.html] [--csv ФАЙЛ] [ПАРАМЕТРЫ]

Лист измерений к лабораторной работе: для каждого пункта — настройки стенда из методических
указаний и таблица, в которой заполнен столбец установок, а столбцы показаний пусты:
  2.1, 3.1, 3.2  уровень (дБ) и напряжение (В) на выходе при каждом уровне ГЗЧ — ограничитель и
                 пикосрезатель от -20 до +20 дБ, сжиматель и компандер (без генератора шума и с
                 ним) от 0 до -40 дБ, расширитель от 0 до -20 дБ, через 1 дБ, синус 8000 Гц
  3.3            отсчёты по экрану: частота заполнения и длительность радиоимпульса, время
                 срабатывания и восстановления ограничителя, каждый — с развёрткой, при которой
                 он сделан (время срабатывания читается при 0.25 и 0.5 мс/дел)
  3.4            четыре напряжения: шум и сигнал с компандерной системой и без неё
и найденные величины: Uвых.ном., D, d, dc, dp, коэффициенты сжатия и расширения, ψ, ψк и
выигрыш. Заполненный CSV проверяет команда vetrel-lab check, отчёт по нему делает
vetrel-lab report --measured.

Параметры (нужен хотя бы один из --output и --csv):
)";

const char* const kHelpBottom = R"(
Строки CSV: первая ячейка называет строку (limiter, fill-frequency, gain...), ячейка с пустой
первой — пояснение. Строки можно переставлять и удалять; пустая ячейка — «не измерено». Числа
читаются с точкой или запятой, в кодировке UTF-8 (с меткой порядка байтов или без неё),
Windows-1251 или UTF-16 (с меткой порядка байтов).

Пример:
  vetrel-lab sheet --output list.pdf --csv list.csv --group "РТ-31"
  vetrel-lab sheet --answers --output key-list.pdf
  vetrel-lab sheet --csv list.csv --excel
)";

// Its options, in the order of its help, whose entries start in column 21.
const OptionTable& Table() {
    // --group and --date carry no text of their own, since the entry for --student describes all
    // three. They still have to be listed as options of their own, because Run reads each by name.
    static const OptionTable kTable = {
        {"--output", "ФАЙЛ", "лист для печати: .pdf (страницы A4) или .html"},
        {"--csv", "ФАЙЛ",
         "лист в CSV, для заполнения в электронной таблице; \"-\" — стандартный вывод"},
        {"--excel", nullptr,
         "CSV для Excel и LibreOffice с русскими настройками: поля через «;»,\n"
         "десятичная запятая и метка порядка байтов UTF-8, без которой Excel читает\n"
         "файл не в той кодировке"},
        {"--answers", nullptr,
         "лист, заполненный значениями модели стенда (экземпляр преподавателя)"},
        {"--threshold", "ДБ",
         "порог регуляторов, от -40 до 40 (по умолчанию 0, как после пуска стенда)"},
        {"--student", "ТЕКСТ",
         "студент, --group ТЕКСТ — группа, --date ТЕКСТ — дата: заполняют титульный\n"
         "блок (по умолчанию — строки для заполнения)"},
        {"--group", "ТЕКСТ"},
        {"--date", "ТЕКСТ"},
    };
    return kTable;
}

constexpr int kHelpColumn = 21;

// Prepares one sheet and writes it in up to two forms, the page and the CSV, so both carry the
// same titles, threshold and values.
void Run(const Options& options, Outputs& outputs) {
    const QString output = QStringLiteral("--output");
    const QString csv = QStringLiteral("--csv");
    if (!options.has(output) && !options.has(csv)) {
        throw UsageError(QStringLiteral(
            "укажите, что записать: --output ФАЙЛ.pdf|ФАЙЛ.html и (или) --csv ФАЙЛ"));
    }
    // --excel only alters the CSV style, so without --csv it would have no effect; it is refused
    // instead of being ignored.
    if (options.has(QStringLiteral("--excel")) && !options.has(csv)) {
        throw UsageError(QStringLiteral("--excel относится к CSV: укажите и --csv ФАЙЛ"));
    }
    const bool answers = options.has(QStringLiteral("--answers"));
    // Read even without --answers, because the threshold is stored in an empty sheet too. The
    // report made later from the filled sheet computes its answers at that value.
    const std::int32_t threshold = ThresholdOption(options);
    // -1 means that no printed page was asked for; html has a meaning only when page is not
    // negative.
    int page = -1;
    bool html = false;
    if (options.has(output)) {
        const Argument path = options.path(output);
        html = path.text.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
               path.text.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
        // A name without one of these endings is refused, "-" included, so only the CSV can go to
        // standard output.
        if (!html && !path.text.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            throw UsageError(QStringLiteral("лист ") + output + QStringLiteral(" «") +
                             Echoed(path.text) +
                             QStringLiteral("»: формат выбирается по имени файла, оно должно "
                                            "оканчиваться на .pdf или .html"));
        }
        page = outputs.declare(output, path);
    }
    // Declared before the model is run, like the page above, so that a problem with either path
    // can surface ahead of the computation.
    const int table = options.has(csv) ? outputs.declare(csv, options.path(csv)) : -1;

    // The model is run only for the filled copy. The student's copy starts from a default Sheet
    // and gets just the fields assigned below.
    student::Sheet sheet =
        answers ? student::ModelSheet(ComputeAnswers(threshold)) : student::Sheet{};
    // Assigned after the sheet is created, as creation replaces the whole object; this also gives
    // both kinds of sheet the threshold by the same path.
    sheet.threshold = threshold;
    // The three titles pass through TitleOption, so each is a single line without control
    // characters. That matters for the CSV, where a line break inside a title would otherwise
    // reach a cell.
    sheet.student = TitleOption(options, QStringLiteral("--student")).toStdString();
    sheet.group = TitleOption(options, QStringLiteral("--group")).toStdString();
    sheet.date = TitleOption(options, QStringLiteral("--date")).toStdString();
    if (page >= 0) {
        // The answers flag goes along with the sheet, so the page writer is told whether it has
        // the filled copy or the blank one.
        outputs.set(page, html ? SheetHtml(sheet, answers) : SheetPdf(sheet, answers));
    }
    if (table >= 0) {
        // A copy of the shared style, so changing its decimal separator below leaves the constant
        // as it is.
        student::CsvStyle style = student::kLabCsv;
        // --excel replaces the whole style and is tested first, so the general decimal-comma
        // setting has no further say. Without --excel that setting changes the decimal sign alone
        // and keeps the rest of the lab's own style.
        if (options.has(QStringLiteral("--excel"))) {
            style = student::kRussianSpreadsheetCsv;
        } else if (options.decimalComma()) {
            style.decimal = ',';
        }
        outputs.set(table, QByteArray::fromStdString(student::SheetCsv(sheet, style)));
    }
}

}  // namespace

// The help array comes first, because the command keeps a pointer into it, and both last as long
// as the program, as the list in Commands() requires.
const Command& SheetCommand() {
    static const QByteArray kHelp = CommandHelp(kHelpTop, Table(), kHelpColumn, kHelpBottom);
    static const Command kCommand = {"sheet", kSummary, kHelp.constData(), Table(), &Run, false};
    return kCommand;
}

}  // namespace vetrel::lab
