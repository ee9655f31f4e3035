// SPDX-License-Identifier: GPL-3.0-or-later
// vetrel-lab report: the exercise's answer key as a handout, PDF or HTML.
#include "lab/commands/command.h"
#include "lab/report/report.h"

namespace vetrel::lab {

namespace {

// Its line in the program's help.
const char* const kSummary = "ответы к работе (пп. 3.1–3.4) на русском языке: PDF или HTML";

// The help is a raw string, so its line breaks and column spacing reach the terminal exactly as
// typed here. It repeats the option names listed in ReportCommand() and the endings tested in
// Run(), so a change to either has to be made here as well.
const char* const kHelp =
    R"(Использование: vetrel-lab report --output ФАЙЛ.pdf|ФАЙЛ.html [ПАРАМЕТРЫ]

Ответы к лабораторной работе: все четыре измерения раздела 3 методических указаний (пп. 3.1–3.4),
выполненные на модели стенда с настройками каждого пункта, как их выполняет студент, — таблицы,
графики, осциллограммы, найденные величины и их определения; на русском языке. PDF — страницы
A4; HTML — та же страница с рисунками внутри файла, для правки.

  3.1  амплитудная характеристика ограничителя при 8000 Гц, от -20 до +20 дБ; Uвых.ном., d, D
  3.2  характеристики сжимателя (0…-40 дБ) и расширителя (0…-20 дБ); dc, dp, коэффициенты
       сжатия и расширения
  3.3  осциллограммы радиоимпульса, откликов ограничителя и пикосрезателя; частота заполнения
       и длительность импульса, время срабатывания и восстановления ограничителя
  3.4  напряжения шума и сигнала с компандерной системой и без неё, отношения сигнал/шум и
       выигрыш

Параметры:
  --output ФАЙЛ      файл отчёта (обязателен): .pdf или .html
  --threshold ДБ     порог регуляторов, от -40 до 40 (по умолчанию 0, как после пуска стенда)
  --group ТЕКСТ      группа для титульного блока (по умолчанию — строка для заполнения)
  --student ТЕКСТ    фамилия и имя студента (по умолчанию — строка для заполнения)

Пример:
  vetrel-lab report --output key.pdf --group "РТ-31" --student "Иванов И."
)";

// A line of the title block as given, with its control characters (a tab, a line break, an
// escape) as spaces and runs of spaces as one.
QString TitleLine(const QString& text) {
    QString line = text;
    // The loop goes by reference and rewrites the copy, never the caller's text. It has to come
    // before simplified(), which folds white space but would keep an escape character: "Иванов", a
    // tab, "И." and a trailing escape come out as "Иванов И.".
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control) {
            c = QLatin1Char(' ');
        }
    }
    return line.simplified();
}

// The command line is checked in full before BuildReport() runs, so a missing --output or a wrong
// file ending throws UsageError without a measurement being made.
void Run(const Options& options, Outputs& outputs) {
    const QString output = QStringLiteral("--output");
    ReportSettings settings;
    settings.threshold = ThresholdOption(options);
    settings.group = TitleLine(options.value(QStringLiteral("--group")));
    settings.student = TitleLine(options.value(QStringLiteral("--student")));
    if (!options.has(output)) {
        throw UsageError(QStringLiteral("укажите файл отчёта: --output ФАЙЛ.pdf или ФАЙЛ.html"));
    }
    const Argument path = options.path(output);
    // The ending of the name alone chooses the format, in either case of letters: key.PDF gives a
    // PDF, key.htm and key.html give HTML. The ending is tested on the decoded text, while the
    // whole Argument goes to declare(), with the raw bytes that name the file exactly.
    const bool html = path.text.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
                      path.text.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
    if (!html && !path.text.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        throw UsageError(QStringLiteral("отчёт ") + output + QStringLiteral(" «") +
                         Echoed(path.text) +
                         QStringLiteral("»: формат выбирается по имени файла, оно должно "
                                        "оканчиваться на .pdf или .html"));
    }
    // The number returned here ties the contents set below to this output.
    const int file = outputs.declare(output, path);
    const Report report = BuildReport(settings);
    // Both formats are rendered from the same Report, so they can differ in layout but not in the
    // measured values.
    outputs.set(file, html ? ReportHtml(report) : ReportPdf(report));
}

}  // namespace

// The command is built on the first call and lives until the program ends, so callers may keep the
// reference. Run and the two texts sit in an unnamed namespace, which lets the other command files
// use the same names.
const Command& ReportCommand() {
    static const Command kCommand = {
        "report", kSummary, kHelp, OptionSpecs({"--output", "--threshold", "--group", "--student"}),
        &Run,     false};
    return kCommand;
}

}  // namespace vetrel::lab
