// SPDX-License-Identifier: GPL-3.0-or-later
// vetrel-lab report: the exercise's answer key as a handout, PDF or HTML, or with --measured the
// student's report from a filled sheet.
#include <utility>
#include "lab/commands/command.h"

#include "lab/answers/answers.h"
#include "lab/report/report.h"
#include "lab/report/student_pages.h"
#include "lab/student/check.h"

namespace vetrel::lab {

namespace {

// Its line in the program's help.
const char* const kSummary = "ответы к работе (пп. 3.1–3.4) на русском языке: PDF или HTML";

// Ends with the heading of the options, because CommandHelp puts the table directly after this
// text.
const char* const kHelpTop =
    R"(Использование: vetrel-lab report --output ФАЙЛ.pdf|ФАЙЛ.html [ПАРАМЕТРЫ]

Ответы к лабораторной работе: все четыре измерения раздела 3 методических указаний (пп. 3.1–3.4)
с характеристикой пикосрезателя п. 2.1, выполненные на модели стенда с настройками каждого
пункта, как их выполняет студент, — таблицы, графики, осциллограммы, найденные величины и их
определения; на русском языке. PDF — страницы A4; HTML — та же страница с рисунками внутри
файла, для правки.

  2.1, 3.1  амплитудные характеристики ограничителя и пикосрезателя при 8000 Гц, от -20 до
            +20 дБ; Uвых.ном., d, D
  3.2       характеристики сжимателя (0…-40 дБ), расширителя (0…-20 дБ) и компандера (0…-40 дБ,
            без генератора шума и с ним); dc, dp, коэффициенты сжатия и расширения
  3.3       осциллограммы радиоимпульса, откликов ограничителя и пикосрезателя; частота
            заполнения и длительность импульса, время срабатывания и восстановления
            ограничителя с допуском и развёртками, при которых они читаются
  3.4       напряжения шума и сигнала с компандерной системой и без неё (Uс — при устройстве
            «Отключено»), отношения сигнал/шум и выигрыш

С --measured — отчёт студента по его заполненному листу измерений (vetrel-lab sheet --csv):
титульный блок (студент, группа, дата — из листа), итог проверки по модели стенда, его таблицы,
его точки поверх характеристик модели, отсчёты по экрану, напряжения и найденные величины;
значения вне допуска отмечены знаком ✗ и перечислены под таблицей с тем, на сколько они
отличаются (как в vetrel-lab check). Порог — тот, что записан в листе.

Параметры:
)";

// Begins with a line break, which sets the example off from the option table before it.
const char* const kHelpBottom = R"(
Пример:
  vetrel-lab report --output key.pdf --group "РТ-31" --student "Иванов И."
  vetrel-lab report --measured ivanov.csv --output ivanov.pdf
)";

// Its options, in the order of its help, whose entries start in column 21.
const OptionTable& Table() {
    // The names here have to match the strings that Run and RunMeasured look up; nothing ties the
    // two together at compile time.
    static const OptionTable kTable = {
        {"--output", "ФАЙЛ", "файл отчёта (обязателен): .pdf или .html"},
        {"--measured", "ФАЙЛ", "лист измерений студента (CSV; \"-\" — стандартный ввод)"},
        {"--threshold", "ДБ",
         "порог регуляторов, от -40 до 40 (по умолчанию 0, как после пуска стенда);\n"
         "с --measured не указывается"},
        {"--group", "ТЕКСТ",
         "группа для титульного блока (по умолчанию — строка для заполнения или\n"
         "группа из листа)"},
        {"--student", "ТЕКСТ",
         "фамилия и имя студента (по умолчанию — строка для заполнения или студент\n"
         "из листа)"},
    };
    return kTable;
}

constexpr int kHelpColumn = 21;

// The student's report from the sheet named by --measured into the declared output `file`.
void RunMeasured(const Options& options, Outputs& outputs, int file, bool html) {
    const QString measured = QStringLiteral("--measured");
    const Argument path = options.path(measured);
    // Prefix shared by both failure messages below, so the user sees which option and which file
    // they concern.
    const QString name = QStringLiteral("лист ") + measured + QStringLiteral(" «") +
                         Echoed(path.text) + QStringLiteral("»");
    QString error;
    const QByteArray bytes = ReadSheetFile(path, &error);
    // Failure is told by the error text, not by the bytes: an empty array is also what an empty
    // file gives.
    if (!error.isEmpty()) {
        throw UsageError(name + QStringLiteral(": ") + error);
    }
    const student::SheetReading reading = student::ReadSheet(bytes.toStdString());
    // A sheet with reading problems stops here, before the model is run. The message carries only
    // a summary and sends the user to the check command for the full list.
    if (!reading.problems.empty()) {
        // Only the summary of this verdict is used, so default answers are passed in place of
        // computed ones.
        const student::SheetVerdict broken = student::CheckSheet(reading, Answers{});
        throw UsageError(name + QStringLiteral(": ") + QString::fromStdString(broken.summary()) +
                         QStringLiteral("; все замечания: vetrel-lab check"));
    }
    // A copy, because the reading is const and the title fields may be replaced below.
    student::Sheet sheet = reading.sheet;
    // Pairs each option with a pointer into the local sheet, so one loop body can overwrite either
    // field. The date has no option here and stays as the sheet has it.
    for (const auto& [option, field] :
         {std::pair{"--student", &sheet.student}, std::pair{"--group", &sheet.group}}) {
        const QString given = TitleOption(options, QLatin1String(option));
        // A missing or blank option leaves the sheet's own text. With --group "РТ-31" the command
        // line wins; with --group "  " TitleOption returns an empty string and the sheet's group
        // stays.
        if (!given.isEmpty()) {
            *field = given.toStdString();
        }
    }
    // The model runs at the threshold recorded in the sheet, so the student's readings are
    // compared with answers for the same setting. Run refuses --threshold beside --measured for
    // this reason.
    const Answers answers = ComputeAnswers(sheet.threshold);
    const student::SheetVerdict verdict = student::CheckSheet(sheet, answers);
    outputs.set(file, html ? StudentReportHtml(sheet, verdict, answers)
                           : StudentReportPdf(sheet, verdict, answers));
}

// Checks the options first, then declares the output, and only then computes, so a usage mistake
// is reported before the model's measurements are made.
void Run(const Options& options, Outputs& outputs) {
    const QString output = QStringLiteral("--output");
    ReportSettings settings;
    // Parsed in both modes, although RunMeasured receives none of these settings. An out-of-range
    // --threshold is therefore reported for its value before the clash with --measured is looked
    // at.
    settings.threshold = ThresholdOption(options);
    settings.group = TitleOption(options, QStringLiteral("--group"));
    settings.student = TitleOption(options, QStringLiteral("--student"));
    if (!options.has(output)) {
        throw UsageError(QStringLiteral("укажите файл отчёта: --output ФАЙЛ.pdf или ФАЙЛ.html"));
    }
    const Argument path = options.path(output);
    // The format follows from the ending of the name, in either case: KEY.HTM gives HTML and
    // key.Pdf gives PDF.
    const bool html = path.text.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
                      path.text.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
    // A lone "-" has neither ending, so this command, unlike the CSV output of the sheet command,
    // does not accept it as an output name.
    if (!html && !path.text.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        throw UsageError(QStringLiteral("отчёт ") + output + QStringLiteral(" «") +
                         Echoed(path.text) +
                         QStringLiteral("»: формат выбирается по имени файла, оно должно "
                                        "оканчиваться на .pdf или .html"));
    }
    // The sheet already carries its threshold, and a second one could contradict it.
    if (options.has(QStringLiteral("--measured")) && options.has(QStringLiteral("--threshold"))) {
        throw UsageError(QStringLiteral(
            "с --measured порог берётся из листа измерений; --threshold не указывается"));
    }
    // The number returned here is what set() later takes to attach the contents to this path. Both
    // branches below fill the same output.
    const int file = outputs.declare(output, path);
    if (options.has(QStringLiteral("--measured"))) {
        RunMeasured(options, outputs, file, html);
        return;
    }
    // Reached only without --measured; the settings collected at the top are used here alone.
    const Report report = BuildReport(settings);
    outputs.set(file, html ? ReportHtml(report) : ReportPdf(report));
}

}  // namespace

// The order of the two statics matters: kCommand keeps a pointer into the buffer of kHelp, so
// kHelp has to be built first and outlive it. Both are made on the first call, and the reference
// stays valid for the list in Commands().
const Command& ReportCommand() {
    static const QByteArray kHelp = CommandHelp(kHelpTop, Table(), kHelpColumn, kHelpBottom);
    static const Command kCommand = {"report", kSummary, kHelp.constData(), Table(), &Run, false};
    return kCommand;
}

}  // namespace vetrel::lab
