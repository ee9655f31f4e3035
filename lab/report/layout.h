// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "lab/figures/drawing.h"

namespace vetrel::lab {

// The page layout that every handout of vetrel-lab shares (the answer key, the blank sheet, the
// student's report). What a page is made of, the same for the HTML page and the PDF: a piece of
// text (HTML, laid out at the text's width) or a figure (drawn at the text's width from its nominal
// size). A block that keeps with the next one goes on the same page as it: a heading, a settings
// line and its figure, a figure and its caption. A run of blocks kept together that holds a figure
// may float: where it does not fit on what is left of a page, the text after it, up to the next
// figure or heading, fills the page and the figure opens the next one.
struct Block {
    QString html;                        // a text block, when `draw` is empty
    QSize size;                          // a figure's nominal size, in its units
    std::function<void(Painter&)> draw;  // a figure
    bool keepWithNext = false;
    bool heading = false;  // opens a section: nothing floats past it
    bool IsFigure() const { return bool(draw); }
};

// The style sheet of both forms.
extern const char* const kReportStyle;

// The pieces. Texts given as "text" are escaped here, "HTML" is taken as it is.
QString Escaped(const QString& text);
// Whether a cell of a table (its row, its column) is to be marked as wrong.
using CellMark = std::function<bool(std::size_t row, qsizetype column)>;
// An HTML table of text cells; `groups` > 1 lays long tables out in side-by-side column groups.
// Numbers go to the right, the first `textColumns` columns (names) to the left. Cells that
// `marked` names are set in bold red with a "✗" after them, which shows on a grey printout too.
QString Table(const QStringList& header, const std::vector<QStringList>& rows, int groups = 1,
              const CellMark& marked = {}, int textColumns = 0);
// A line to fill in where `value` is empty, else the value (text).
QString Blank(const QString& value);

Block Text(const QString& html, bool keepWithNext = false);       // HTML as it is
Block Heading(const QString& text);                               // h2, opens a section
Block Paragraph(const QString& html, bool keepWithNext = false);  // <p>
Block Settings(const QString& text);  // "Настройки стенда: ...", kept with what follows
Block Caption(const QString& text);  // centred, in italics
Block Result(const QString& html);   // set off and in bold
// A figure of nominal `size` drawn by `draw`; kept with the next block, its caption.
Block Figure(QSize size, std::function<void(Painter&)> draw);
// Terms and their definitions (UTF-8, the definitions HTML), one paragraph each.
std::vector<Block> Definitions(std::initializer_list<std::pair<const char*, const char*>> terms);
void Append(std::vector<Block>& to, std::vector<Block> blocks);

// The page in each form, titled `title`: one HTML page with its figures inside as SVG; a PDF of
// A4 pages, its figures drawn as vectors at the text's width. The PDF carries no creation date
// unless SOURCE_DATE_EPOCH sets one; throws OutputError when Qt writes nothing. Both need a
// QGuiApplication.
QByteArray BlocksHtml(const std::vector<Block>& blocks, const QString& title);
QByteArray BlocksPdf(const std::vector<Block>& blocks, const QString& title);

}  // namespace vetrel::lab
