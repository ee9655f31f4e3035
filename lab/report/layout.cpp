// SPDX-License-Identifier: GPL-3.0-or-later
// The key's pages: the blocks laid out on A4 pages, or strung into one HTML page.
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "lab/common/error.h"
#include "lab/common/pdf.h"
#include "lab/report/layout.h"

namespace vetrel::lab {

const char* const kReportStyle =
    "body { font-family: 'DejaVu Sans', 'Liberation Sans', Arial, sans-serif; font-size: 10pt; }"
    " h1 { font-size: 16pt; margin-top: 0; margin-bottom: 6px; }"
    " h2 { font-size: 13pt; margin-top: 10px; margin-bottom: 4px; }"
    " p { margin-top: 3px; margin-bottom: 3px; }"
    " table { margin-top: 3px; margin-bottom: 3px; }"
    " th { background-color: #e8e8e8; }";

QString Blank(const QString& value) {
    return value.isEmpty() ? QStringLiteral("________________________") : Escaped(value);
}

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// ---- The pieces ----

Block Text(const QString& html, bool keepWithNext) {
    Block b;
    b.html = html;
    b.keepWithNext = keepWithNext;
    return b;
}

Block Figure(QSize size, std::function<void(Painter&)> draw) {
    Block b;
    b.size = size;
    b.draw = std::move(draw);
    b.keepWithNext = true;  // with its caption
    return b;
}

Block Heading(const QString& text) {
    Block b = Text(QStringLiteral("<h2>") + Escaped(text) + QStringLiteral("</h2>\n"), true);
    b.heading = true;
    return b;
}

Block Paragraph(const QString& html, bool keepWithNext) {
    return Text(QStringLiteral("<p>") + html + QStringLiteral("</p>\n"), keepWithNext);
}

// The settings line of a measurement, kept with what it sets up.
Block Settings(const QString& text) {
    return Paragraph(
        QStringLiteral("<i>Настройки стенда: ") + Escaped(text) + QStringLiteral("</i>"), true);
}

Block Caption(const QString& text) {
    return Text(QStringLiteral("<p align=\"center\"><i>") + Escaped(text) +
                QStringLiteral("</i></p>\n"));
}

Block Result(const QString& html) {
    return Text(QStringLiteral("<p style=\"margin-left: 16px;\"><b>") + html +
                QStringLiteral("</b></p>\n"));
}

// Terms and their definitions, one paragraph each, in the order given; the texts are HTML.
std::vector<Block> Definitions(std::initializer_list<std::pair<const char*, const char*>> terms) {
    std::vector<Block> blocks;
    for (const auto& [term, text] : terms) {
        blocks.push_back(Paragraph(QStringLiteral("<b>") + Escaped(QString::fromUtf8(term)) +
                                   QStringLiteral("</b> — ") + QString::fromUtf8(text)));
    }
    return blocks;
}

// An HTML table; `groups` > 1 lays long tables out in side-by-side column groups.
QString Table(const QStringList& header, const std::vector<QStringList>& rows, int groups,
              const CellMark& marked, int textColumns) {
    const std::size_t perGroup = (rows.size() + std::size_t(groups) - 1) / std::size_t(groups);
    QString html = QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
        "style=\"border-collapse: collapse;\">\n<tr>");
    for (int g = 0; g < groups; ++g) {
        for (const QString& h : header) {
            html += QStringLiteral("<th>") + Escaped(h) + QStringLiteral("</th>");
        }
    }
    html += QStringLiteral("</tr>\n");
    for (std::size_t i = 0; i < perGroup; ++i) {
        html += QStringLiteral("<tr>");
        for (int g = 0; g < groups; ++g) {
            const std::size_t index = std::size_t(g) * perGroup + i;
            for (qsizetype c = 0; c < header.size(); ++c) {
                const bool wrong = index < rows.size() && marked && marked(index, c);
                html += QStringLiteral("<td align=\"") +
                        (c < textColumns ? QStringLiteral("left") : QStringLiteral("right")) +
                        (wrong ? QStringLiteral("\" style=\"color: #c00000; font-weight: bold;\">")
                               : QStringLiteral("\">")) +
                        (index < rows.size() ? Escaped(rows[index][c]) : QString()) +
                        (wrong ? QStringLiteral(" ✗") : QString()) + QStringLiteral("</td>");
            }
        }
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n");
}

void Append(std::vector<Block>& to, std::vector<Block> blocks) {
    to.insert(to.end(), std::make_move_iterator(blocks.begin()),
              std::make_move_iterator(blocks.end()));
}

namespace {

// A4 with the margins of a handout, in mm; the page laid out in units of 1/96 inch, the
// units the text is laid out in, so that its fonts keep their sizes on paper.
constexpr double kMarginLeft = 18, kMarginRight = 15, kMarginTop = 15, kMarginBottom = 15;
constexpr int kUnitsPerInch = 96;
// The size of the text the style sheet leaves unsized, pt.
constexpr double kDefaultTextPoints = 9;
// The figures' smallest text is 13 units; a figure is drawn no smaller than keeps it at 8 pt
// (a point is 4/3 of a unit).
constexpr double kSmallestFigureText = 13;
constexpr double kLeastLabel = 8.0 * 4 / 3;
constexpr double kLeastScale = kLeastLabel / kSmallestFigureText;
// Room above and below a figure, and below a piece of text, in units.
constexpr double kFigureGap = 6;
constexpr double kTextGap = 4;

struct Placed {
    int page = 0;
    double y = 0;       // units from the top of the page's text area
    double scale = 1;   // a figure's units per its nominal unit
    double height = 0;  // units
};

double FigureHeight(const Block& b, double scale) {
    return b.size.height() * scale + 2 * kFigureGap;
}

// The figures of a run shrunk, as far as their text allows, so that the run fits in `room`.
// False when it cannot; the scales are then left alone.
bool ShrinkToFit(const std::vector<Block>& blocks, std::pair<std::size_t, std::size_t> run,
                 std::vector<Placed>& placed, double room) {
    double fixed = 0;     // text and the room around the figures
    double drawings = 0;  // the figures themselves, at their scales
    for (std::size_t i = run.first; i < run.second; ++i) {
        if (blocks[i].IsFigure()) {
            drawings += placed[i].height - 2 * kFigureGap;
            fixed += 2 * kFigureGap;
        } else {
            fixed += placed[i].height;
        }
    }
    if (drawings == 0 || fixed >= room) {
        return false;
    }
    const double factor = (room - fixed) / drawings;
    for (std::size_t i = run.first; i < run.second; ++i) {
        if (blocks[i].IsFigure() && placed[i].scale * factor < kLeastScale) {
            return false;
        }
    }
    for (std::size_t i = run.first; i < run.second; ++i) {
        if (blocks[i].IsFigure()) {
            placed[i].scale *= factor;
            placed[i].height = FigureHeight(blocks[i], placed[i].scale);
        }
    }
    return true;
}

struct Run {
    std::size_t first, last;  // blocks [first, last)
    bool figure = false;      // holds a figure
    bool heading = false;     // opens a section
};

std::vector<Run> Runs(const std::vector<Block>& blocks) {
    std::vector<Run> runs;
    Run run{0, 0};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        run.figure = run.figure || blocks[i].IsFigure();
        run.heading = run.heading || (i == run.first && blocks[i].heading);
        if (!blocks[i].keepWithNext || i + 1 == blocks.size()) {
            run.last = i + 1;
            runs.push_back(run);
            run = Run{i + 1, 0};
        }
    }
    return runs;
}

// Pages filled from the top, each run on one page. A run that does not fit in what is left of
// a page more than half empty has its figures shrunk to fit where their text allows; else a
// run with a figure floats to the next page while the text after it fills this one.
class Paginator {
public:
    Paginator(const std::vector<Block>& blocks, std::vector<Placed>& placed, double pageHeight)
        : blocks_(blocks), placed_(placed), pageHeight_(pageHeight) {}

    void Lay() {
        for (const Run& run : Runs(blocks_)) {
            if (pending_ && (run.figure || run.heading || !Fits(run))) {
                NewPage();
                Place(*pending_);
                pending_.reset();
            }
            if (pending_ || Fits(run)) {
                Place(run);
            } else if (y_ > 0 && pageHeight_ - y_ > pageHeight_ / 2 &&
                       ShrinkToFit(blocks_, {run.first, run.last}, placed_, pageHeight_ - y_)) {
                Place(run);
            } else if (y_ > 0 && run.figure && !run.heading) {
                pending_ = run;
            } else {
                if (y_ > 0) {
                    NewPage();
                }
                if (Height(run) > pageHeight_) {
                    ShrinkToFit(blocks_, {run.first, run.last}, placed_, pageHeight_);
                }
                Place(run);
            }
        }
        if (pending_) {
            NewPage();
            Place(*pending_);
        }
    }

private:
    double Height(const Run& run) const {
        double height = 0;
        for (std::size_t i = run.first; i < run.last; ++i) {
            height += placed_[i].height;
        }
        return height;
    }
    bool Fits(const Run& run) const { return y_ + Height(run) <= pageHeight_; }
    void NewPage() {
        ++page_;
        y_ = 0;
    }
    void Place(const Run& run) {
        for (std::size_t i = run.first; i < run.last; ++i) {
            placed_[i].page = page_;
            placed_[i].y = y_;
            y_ += placed_[i].height;
        }
    }

    const std::vector<Block>& blocks_;
    std::vector<Placed>& placed_;
    const double pageHeight_;
    int page_ = 0;
    double y_ = 0;
    std::optional<Run> pending_;
};

}  // namespace

QByteArray BlocksHtml(const std::vector<Block>& blocks, const QString& title) {
    QString body;
    for (const Block& b : blocks) {
        const QString keep = b.keepWithNext ? QStringLiteral(" class=\"keep\"") : QString();
        if (!b.IsFigure()) {
            body += keep.isEmpty() ? b.html
                                   : QStringLiteral("<div") + keep + QStringLiteral(">") + b.html +
                                         QStringLiteral("</div>\n");
            continue;
        }
        const QByteArray svg = RenderPicture(PictureFormat::Svg, b.size, 1.0, b.draw);
        body += QStringLiteral("<p class=\"figure\"") + keep +
                QStringLiteral("><img src=\"data:image/svg+xml;base64,") +
                QString::fromLatin1(svg.toBase64()) + QStringLiteral("\" alt=\"\"></p>\n");
    }
    return (QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<title>") +
            title.toHtmlEscaped() + QStringLiteral("</title>\n<style>") +
            QLatin1String(kReportStyle) +
            QStringLiteral(" body { max-width: 177mm; margin: 1em auto; }"
                           " .figure { text-align: center; margin: 6px 0; }"
                           " .figure img { width: 100%; height: auto; }"
                           " .keep { break-after: avoid; page-break-after: avoid; }"
                           " .figure, table { break-inside: avoid; page-break-inside: avoid; }") +
            QStringLiteral("</style>\n</head>\n<body>\n") + body +
            QStringLiteral("</body>\n</html>\n"))
        .toUtf8();
}

QByteArray BlocksPdf(const std::vector<Block>& blocks, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setCreator(QStringLiteral("vetrel-lab"));
        pdf.setTitle(title);
        pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                        QMarginsF(kMarginLeft, kMarginTop, kMarginRight, kMarginBottom),
                        QPageLayout::Millimeter));
        pdf.setResolution(kUnitsPerInch);
        const double width = pdf.width();
        const double height = pdf.height();

        std::vector<std::unique_ptr<QTextDocument>> texts(blocks.size());
        std::vector<Placed> placed(blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const Block& b = blocks[i];
            if (b.IsFigure()) {
                placed[i].scale = width / b.size.width();
                placed[i].height = FigureHeight(b, placed[i].scale);
                continue;
            }
            auto doc = std::make_unique<QTextDocument>();
            doc->documentLayout()->setPaintDevice(&pdf);
            doc->setDefaultStyleSheet(QLatin1String(kReportStyle));
            // The text the style sheet gives no size (the tables' cells) is set in the
            // document's default font: at the size the handouts are designed for, never the
            // platform's (9 pt on a Linux desktop, 12 pt in the browser), so that every edition
            // lays the same pages out.
            QFont font = doc->defaultFont();
            font.setPointSizeF(kDefaultTextPoints);
            doc->setDefaultFont(font);
            doc->setDocumentMargin(0);
            doc->setHtml(b.html);
            doc->setTextWidth(width);
            placed[i].height = doc->size().height() + kTextGap;
            texts[i] = std::move(doc);
        }
        Paginator(blocks, placed, height).Lay();

        QPainter painter(&pdf);
        if (!painter.isActive()) {
            throw OutputError(QStringLiteral("не удалось начать отчёт PDF; файлы не записаны"));
        }
        // In the order of the pages: a floating figure comes after the text that passed it.
        std::vector<std::size_t> order(blocks.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return std::pair(placed[a].page, placed[a].y) < std::pair(placed[b].page, placed[b].y);
        });
        int page = 0;
        for (const std::size_t i : order) {
            for (; page < placed[i].page; ++page) {
                pdf.newPage();
            }
            painter.save();
            if (texts[i]) {
                painter.translate(0, placed[i].y);
                texts[i]->drawContents(&painter);
            } else {
                const double s = placed[i].scale;
                painter.translate((width - blocks[i].size.width() * s) / 2,
                                  placed[i].y + kFigureGap);
                painter.scale(s, s);
                DrawOn(painter, blocks[i].draw);
            }
            painter.restore();
        }
    }
    if (bytes.isEmpty()) {
        throw OutputError(QStringLiteral("не удалось записать отчёт PDF; файлы не записаны"));
    }
    return ReproduciblePdf(bytes);
}

}  // namespace vetrel::lab
