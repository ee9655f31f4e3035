// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/report/student_pages.h"

#include <QLocale>

#include <cmath>
#include <functional>

#include "lab/figures/plot.h"
#include "lab/measurements/characteristic.h"
#include "lab/report/layout.h"
#include "platform/number_text.h"

namespace vetrel::lab {

namespace {

using student::CellKey;
using student::Field;
using student::Mark;
using student::RowSpec;
using student::SectionSpec;

// Makes the student's two handouts: the measurement sheet, empty or filled in, and the report on a
// checked sheet. Both walk the sections that student::SheetLayout gives for the sheet's threshold
// and look up each value by the key CellKey makes from a row and a field. The report uses the same
// keys to find the verdicts, and pairs the layout with the verdict's sections by index, so the
// sheet, the verdict and the answers have to belong to the same threshold. The HTML and PDF
// functions at the end differ only in the writer they call.
const QString kWork = QStringLiteral("Исследование автоматических регуляторов уровня");
// A blank cell of the printed sheet: room to write a reading by hand.
const QString kBlankCell = QString(12, QChar(0x00A0));

// Reads the bytes as UTF-8 and does not escape. Where the result goes into HTML written by hand
// the caller wraps it in Escaped or Blank; Heading, Settings and Table take plain text.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A value as a cell shows it: as the student wrote it (the run's decimal separator), "-inf" as
// the level readout writes it.
QString ValueText(const std::optional<double>& value) {
    // An absent value gives an empty string, and the caller decides how a gap looks: room to write
    // on the sheet, a dash in the report.
    if (!value) {
        return QString();
    }
    if (std::isinf(*value)) {
        return *value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    }
    // Minus zero compares equal to zero, so it is replaced by plain 0.0 and no "-0" gets into a
    // cell.
    return platform::FloatToStr(*value == 0 ? 0.0 : *value);
}

// Tables of a device are set in three side-by-side groups, the others in one. The calls of Table
// use the same test for the text columns: none for a device, whose first column is aligned as a
// number, and one for the rest.
int Groups(const SectionSpec& s) {
    return s.device ? 3 : 1;
}

// The first entry names the settings column that Rows puts in front, so the header needs one entry
// more than a row has fields.
QStringList Header(const SectionSpec& s) {
    QStringList header;
    for (const std::string& h : s.header) {
        header << Q(h);
    }
    return header;
}

// A table's rows: the settings column, then each cell from `cell` (row, field).
std::vector<QStringList> Rows(const SectionSpec& s,
                              const std::function<QString(const RowSpec&, Field)>& cell) {
    std::vector<QStringList> rows;
    for (const RowSpec& row : s.rows) {
        // Tests whether the row has a level, not whether the level is zero: 0 dB is a real setting
        // and prints as "0". A row without one shows its label. This cell takes column 0, so field
        // k of the row lands in column k + 1, which the marking in ReportBlocks counts on.
        QStringList fields = {row.level ? QString::number(*row.level) : Q(row.label)};
        for (const Field f : row.fields) {
            fields << cell(row, f);
        }
        rows.push_back(fields);
    }
    return rows;
}

// The title, then student, group and date on one line.
std::vector<Block> TitleBlock(const QString& heading, const QString& subtitle,
                              const student::Sheet& sheet) {
    return {Text(QStringLiteral("<h1 align=\"center\">") + Escaped(heading) +
                 QStringLiteral("</h1>\n<p align=\"center\">") + Escaped(subtitle) +
                 QStringLiteral("</p>\n")),
            Text(QStringLiteral("<table cellpadding=\"4\"><tr><td>Студент:</td><td>") +
                 Blank(Q(sheet.student)) + QStringLiteral("</td><td>Группа:</td><td>") +
                 Blank(Q(sheet.group)) + QStringLiteral("</td><td>Дата:</td><td>") +
                 Blank(Q(sheet.date)) + QStringLiteral("</td></tr></table>\n"))};
}

// Returns plain text that ends with a space, so that a caller can add its next sentence directly
// and escape the whole at once.
QString Conventions(const student::Sheet& sheet) {
    return QStringLiteral("Порог регуляторов: ") + QString::number(sheet.threshold) +
           QStringLiteral(" дБ. Уровни — в децибелах относительно ") + platform::FloatToStr(0.775) +
           QStringLiteral(" В. ");
}

// A section's heading, its settings line and its note, kept with the table after them.
std::vector<Block> SectionTop(const SectionSpec& s, bool withNote) {
    // Heading, settings line and note each keep with the next block, which ties them to the table
    // the caller adds. An empty settings line or note gives no block, and the chain simply closes
    // over the gap. The sheet asks for the notes, the report leaves them out.
    std::vector<Block> blocks = {Heading(Q(s.item + ". " + s.title))};
    if (!s.settings.empty()) {
        blocks.push_back(Settings(Q(s.settings)));
    }
    if (withNote && !s.note.empty()) {
        blocks.push_back(Paragraph(Escaped(Q(s.note)), true));
    }
    return blocks;
}

// The flag chooses the wording alone. Values are printed wherever the sheet holds them, so the
// caller must pass a sheet that fits the flag.
std::vector<Block> SheetBlocks(const student::Sheet& sheet, bool filled) {
    std::vector<Block> blocks = TitleBlock(
        filled ? QStringLiteral("Лист измерений: значения модели стенда")
               : QStringLiteral("Лист измерений"),
        QStringLiteral("Лабораторная работа «") + kWork + QStringLiteral("» на стенде Vetrel"),
        sheet);
    blocks.push_back(Paragraph(Escaped(
        Conventions(sheet) +
        (filled ? QStringLiteral("Экземпляр преподавателя: каждая ячейка заполнена так, как её "
                                 "заполняет студент, верно снявший все показания.")
                : QStringLiteral("Записывайте показания индикаторов так, как они их показывают "
                                 "(уровень — до 0,01 дБ, напряжение — до 0,0001 В), а отсчёты "
                                 "по экрану — вместе с развёрткой, при которой они сделаны. "
                                 "Пустая ячейка означает «не измерено». Тот же лист в CSV "
                                 "(vetrel-lab sheet --csv) заполняется в электронной таблице и "
                                 "проверяется командой vetrel-lab check.")))));
    for (const SectionSpec& s : student::SheetLayout(sheet.threshold)) {
        Append(blocks, SectionTop(s, true));
        blocks.push_back(Text(Table(Header(s),
                                    Rows(s,
                                         [&](const RowSpec& row, Field f) {
                                             // An empty cell gets twelve no-break spaces. Ordinary
                                             // spaces would collapse in HTML and leave no width to
                                             // write in.
                                             const QString text =
                                                 ValueText(sheet.value(CellKey(row.key(), f)));
                                             return text.isEmpty() ? kBlankCell : text;
                                         }),
                                    Groups(s), {}, s.device ? 0 : 1)));
    }
    return blocks;
}

// ---- The student's report ----

const CharacteristicAnswer& CurveOf(const Answers& a, const std::string& id) {
    // An id that is not listed falls through to the noisy compander, so a new table needs its own
    // line here. The result refers into `a` and lives as long as it does.
    return id == "limiter"      ? a.limiter
           : id == "clipper"    ? a.clipper
           : id == "compressor" ? a.compressor
           : id == "expander"   ? a.expander
           : id == "compander"  ? a.compander
                                : a.companderNoise;
}

// Runs the characteristic again with the answer's settings and at its input levels, so the curve
// comes from BuildCharacteristic and not from the readings stored in the answer.
Characteristic ModelCurve(const CharacteristicAnswer& answer) {
    std::vector<std::int32_t> levels;
    for (const CharacteristicPoint& p : answer.points) {
        levels.push_back(p.input);
    }
    return BuildCharacteristic(answer.settings, levels);
}

// The plots of the report: after which table each comes and the tables it shows.
struct PlotSpec {
    // Compared with the id of a section's first row.
    const char* after;
    // These ids serve twice: CurveOf picks the model's curve by them, and they begin the keys of
    // the student's values.
    std::vector<const char*> tables;
    const char* caption;
};
// The compressor has no entry of its own, since its curve is drawn with the expander's after the
// second of the two tables. Figure numbers follow the sections and not this list.
const PlotSpec kPlots[] = {
    {"limiter", {"limiter"}, "Амплитудная характеристика ограничителя уровня"},
    {"clipper", {"clipper"}, "Амплитудная характеристика пикосрезателя"},
    {"expander", {"compressor", "expander"}, "Амплитудные характеристики сжимателя и расширителя"},
    {"compander", {"compander"}, "Амплитудная характеристика компандера"},
    {"compander-noise",
     {"compander-noise"},
     "Амплитудная характеристика компандера с генератором шума"},
};

// The plot of a table with the student's points, and its caption; none when the student
// measured no level there.
std::vector<Block> ReportFigure(const PlotSpec& plot, const student::Sheet& sheet,
                                const student::SheetVerdict& verdict, const Answers& answers,
                                int number) {
    std::vector<Characteristic> curves;
    MeasuredPoints measured;
    for (const char* id : plot.tables) {
        const CharacteristicAnswer& answer = CurveOf(answers, id);
        curves.push_back(ModelCurve(answer));
        for (const CharacteristicPoint& p : answer.points) {
            // The key has the table's id, a slash and the input level, as in "limiter/-5", and
            // must be built the same way as the row keys of the layout. Otherwise the value is not
            // found and the point is missing from the plot.
            const std::string key =
                CellKey(std::string(id) + "/" + std::to_string(p.input), Field::OutputLevel);
            const std::optional<double> v = sheet.value(key);
            // An infinite reading is shown in the table but has no place on the axis, so it is
            // passed over like an absent one.
            if (!v || !std::isfinite(*v)) {
                continue;
            }
            // at() throws for an unknown key, so the verdict must cover each finite output level
            // on the sheet. Any mark other than Off puts the point among the right ones.
            const bool off = verdict.cells.at(key).mark == Mark::Off;
            (off ? measured.off : measured.right).push_back(QPointF(p.input, *v));
        }
    }
    // The empty list tells the caller that no figure was made, and the number offered for it stays
    // free for the next plot.
    if (measured.right.empty() && measured.off.empty()) {
        return {};
    }
    // Wider than tall, so that a characteristic's table and plot share a page at the labels'
    // full size; the compressor's and the expander's two tables share theirs.
    const QSize size(800, plot.tables.size() > 1 ? 420 : 480);
    // The curves, the points and the size are copied into the closure because drawing takes place
    // after this call has ended.
    return {Figure(size, [curves, measured,
                          size](Painter& p) { DrawCharacteristics(p, curves, size, measured); }),
            Caption(QStringLiteral("Рис. ") + QString::number(number) + QStringLiteral(". ") +
                    QString::fromUtf8(plot.caption))};
}

// The section's counts and each value off, in red, as the check names it.
std::vector<Block> Remarks(const student::SectionVerdict& s, const student::SheetVerdict& verdict) {
    std::vector<Block> blocks = {Paragraph(
        QStringLiteral("<i>") +
        Escaped(QStringLiteral("Верно ") + QString::number(s.right) + QStringLiteral(", неверно ") +
                QString::number(s.off) + QStringLiteral(", не измерено ") +
                QString::number(s.notMeasured) + QStringLiteral(".")) +
        QStringLiteral("</i>"))};
    // Goes through the section's keys in their own order, so the remarks follow that order. Cells
    // that are right or not measured are covered by the counts above.
    for (const std::string& key : s.cells) {
        const student::CellVerdict& c = verdict.cells.at(key);
        if (c.mark == Mark::Off) {
            // The message without the table's name, which the heading gives.
            const std::string prefix = c.item + " " + c.table + ", ";
            // rfind with position 0 tests only whether the message starts with the prefix. For
            // item "3.1" and table "X" the prefix is "3.1 X, ", so "3.1 X, level 5" is cut to
            // "level 5". A message that starts otherwise is printed whole.
            const std::string text =
                c.message.rfind(prefix, 0) == 0 ? c.message.substr(prefix.size()) : c.message;
            blocks.push_back(Text(QStringLiteral("<p style=\"margin-left: 16px; color: "
                                                 "#c00000;\">✗ ") +
                                  Escaped(Q(text)) + QStringLiteral("</p>\n")));
        }
    }
    return blocks;
}

std::vector<Block> ReportBlocks(const student::Sheet& sheet, const student::SheetVerdict& verdict,
                                const Answers& answers) {
    std::vector<Block> blocks =
        TitleBlock(QStringLiteral("Отчёт о лабораторной работе"),
                   QStringLiteral("«") + kWork + QStringLiteral("», стенд Vetrel"), sheet);
    blocks.push_back(Result(Escaped(QStringLiteral("Проверка по модели стенда: ") +
                                    Q(verdict.summary()) + QStringLiteral("."))));
    // Counts the plots really drawn. If the student measured nothing for the limiter, the
    // clipper's plot becomes figure 1 and the numbers have no gap.
    int figures = 0;
    const std::vector<SectionSpec> layout = student::SheetLayout(sheet.threshold);
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const SectionSpec& s = layout[i];
        // Remembers where the section starts, for the loop that later binds its blocks together.
        const std::size_t first = blocks.size();
        Append(blocks, SectionTop(s, false));
        blocks.push_back(Text(Table(
            Header(s),
            Rows(s,
                 [&](const RowSpec& row, Field f) {
                     const QString text = ValueText(sheet.value(CellKey(row.key(), f)));
                     return text.isEmpty() ? QStringLiteral("—") : text;
                 }),
            Groups(s),
            [&](std::size_t r, qsizetype column) {
                // r must be the index in s.rows, whichever column group the row is printed in.
                // Column 0 holds the level or the label and is not marked; column 2 belongs to
                // fields[1]. A column beyond the row's fields is left unmarked as well.
                const RowSpec& row = s.rows.at(r);
                if (column < 1 || std::size_t(column) > row.fields.size()) {
                    return false;
                }
                // Looks the key up with find, so a cell without a verdict is left unmarked instead
                // of throwing.
                const auto it =
                    verdict.cells.find(CellKey(row.key(), row.fields[std::size_t(column) - 1]));
                return it != verdict.cells.end() && it->second.mark == Mark::Off;
            },
            s.device ? 0 : 1)));
        // What is off right under the table that marks it, then the plot.
        Append(blocks, Remarks(verdict.sections.at(i), verdict));
        for (const PlotSpec& plot : kPlots) {
            if (s.rows.front().id == plot.after) {
                std::vector<Block> figure =
                    ReportFigure(plot, sheet, verdict, answers, figures + 1);
                // The number is used up only when a figure came back, which keeps it in step with
                // the captions.
                figures += figure.empty() ? 0 : 1;
                Append(blocks, std::move(figure));
            }
        }
        // A characteristic's table, its remarks and its plot on one page, the plot shrunk
        // where its labels allow; the compressor's with the expander's, whose plot they share.
        for (std::size_t b = first; b + 1 < blocks.size(); ++b) {
            // Binds each block of the section to the one after it, except the last. With blocks 10
            // to 14 the loop sets 10 to 13, and the line after it decides for 14. It runs after
            // the plot is added, so that the plot is part of the chain.
            blocks[b].keepWithNext = true;
        }
        // Assigns the flag for every section. It is true for the compressor, which carries the
        // chain on into the expander's section, and false for the others, which ends the chain
        // there.
        blocks.back().keepWithNext = s.rows.front().id == "compressor";
    }
    blocks.push_back(Paragraph(
        QStringLiteral("<i>") +
        Escaped(Conventions(sheet) +
                QStringLiteral(
                    "В допуске — значение, отличное от модели не больше, чем позволяет отсчёт: "
                    "половина последнего разряда индикатора, для отсчётов по экрану — промежуток "
                    "между вершинами синуса и столбец экрана. Найденные величины пересчитаны по "
                    "вашим таблицам и отсчётам. ✗ — вне допуска; на графиках линия — модель, "
                    "кружки — ваши отсчёты в допуске, крестики — вне его.")) +
        QStringLiteral("</i>")));
    return blocks;
}

QString SheetTitle(bool filled) {
    return QStringLiteral("Лист измерений") +
           (filled ? QStringLiteral(": значения модели стенда") : QString()) +
           QStringLiteral(" — ") + kWork;
}

// The colon comes with the name, so a sheet without a student gives a title that does not end in
// an empty colon.
QString ReportTitle(const student::Sheet& sheet) {
    return QStringLiteral("Отчёт о лабораторной работе «") + kWork + QStringLiteral("»") +
           (sheet.student.empty() ? QString() : QStringLiteral(": ") + Q(sheet.student));
}

}  // namespace

QByteArray SheetHtml(const student::Sheet& sheet, bool filled) {
    return BlocksHtml(SheetBlocks(sheet, filled), SheetTitle(filled));
}

QByteArray SheetPdf(const student::Sheet& sheet, bool filled) {
    return BlocksPdf(SheetBlocks(sheet, filled), SheetTitle(filled));
}

// Neither the verdict nor the answers are computed here. They must have been made for this same
// sheet, since its threshold sets the layout that both are matched against.
QByteArray StudentReportHtml(const student::Sheet& sheet, const student::SheetVerdict& verdict,
                             const Answers& answers) {
    return BlocksHtml(ReportBlocks(sheet, verdict, answers), ReportTitle(sheet));
}

QByteArray StudentReportPdf(const student::Sheet& sheet, const student::SheetVerdict& verdict,
                            const Answers& answers) {
    return BlocksPdf(ReportBlocks(sheet, verdict, answers), ReportTitle(sheet));
}

}  // namespace vetrel::lab
