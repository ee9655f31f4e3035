// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/report/layout.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include "lab/common/error.h"
#include "lab/common/pdf.h"
#include "lab/common/png.h"

namespace vetrel::lab {

namespace {

const char* const kStyle =
    "body { font-family: 'DejaVu Sans', 'Liberation Sans', Arial, sans-serif; font-size: 10pt; }"
    " h1 { font-size: 16pt; } h2 { font-size: 13pt; margin-top: 14px; }"
    " th { background-color: #e8e8e8; }";

QString Page(const QString& title, const QString& body) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<title>") +
           Escaped(title) + QStringLiteral("</title>\n<style>") + QLatin1String(kStyle) +
           QStringLiteral("</style>\n</head>\n<body>\n") + body +
           QStringLiteral("</body>\n</html>\n");
}

QByteArray PngBytes(const QImage& image) {
    return EncodePng(image);
}

}  // namespace

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// An HTML table; `groups` > 1 lays long tables out in side-by-side column groups.
QString Table(const QStringList& header, const std::vector<QStringList>& rows, int groups) {
    const std::size_t perGroup = (rows.size() + std::size_t(groups) - 1) / std::size_t(groups);
    QString html = QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
        "style=\"border-collapse: collapse; margin: 6px 0;\">\n<tr>");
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
                html += QStringLiteral("<td align=\"right\">") +
                        (index < rows.size() ? Escaped(rows[index][c]) : QString()) +
                        QStringLiteral("</td>");
            }
        }
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n");
}

QString Paragraph(const QString& html) {
    return QStringLiteral("<p>") + html + QStringLiteral("</p>\n");
}

QString Definition(const QString& term, const QString& text) {
    return QStringLiteral("<p><b>") + Escaped(term) + QStringLiteral("</b> — ") + text +
           QStringLiteral("</p>\n");
}

QString Result(const QString& html) {
    return QStringLiteral("<p style=\"margin-left: 16px;\"><b>") + html +
           QStringLiteral("</b></p>\n");
}

// The settings line of a measurement.
QString Settings(const QString& text) {
    return QStringLiteral("<p><i>Настройки стенда: ") + Escaped(text) +
           QStringLiteral("</i></p>\n");
}

QString Figure(const ImageSource& source, const QImage& image, double width,
               const QString& caption) {
    return QStringLiteral("<p align=\"center\"><img src=\"") + source(image) +
           QStringLiteral("\" width=\"") + QString::number(int(width)) + QStringLiteral("\"><br>") +
           QStringLiteral("<i>") + Escaped(caption) + QStringLiteral("</i></p>\n");
}

QString Blank(const QString& value) {
    return value.isEmpty() ? QStringLiteral("________________________") : Escaped(value);
}

QByteArray HtmlDocument(const QString& title, const PageBody& body) {
    const ImageSource embedded = [](const QImage& image) {
        return QStringLiteral("data:image/png;base64,") +
               QString::fromLatin1(PngBytes(image).toBase64());
    };
    return Page(title, body(embedded)).toUtf8();
}

QByteArray PdfDocument(const QString& title, const QString& documentTitle, const PageBody& body) {
    QTextDocument document;
    int figures = 0;
    const ImageSource resource = [&](const QImage& image) {
        const QString name = QStringLiteral("figure%1.png").arg(++figures);
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        return name;
    };
    document.setDefaultStyleSheet(QLatin1String(kStyle));
    document.setHtml(Page(title, body(resource)));
    document.setMetaInformation(QTextDocument::DocumentTitle, documentTitle);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setCreator(QStringLiteral("vetrel-lab"));
    pdf.setTitle(title);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(18, 15, 15, 15), QPageLayout::Millimeter));
    // The page laid out in the document's own units, 96 to the inch, so that its fonts and
    // pictures keep their sizes on paper.
    pdf.setResolution(96);
    document.setPageSize(QSizeF(pdf.width(), pdf.height()));
    document.print(&pdf);
    if (bytes.isEmpty()) {
        throw OutputError(QStringLiteral("не удалось записать PDF; файлы не записаны"));
    }
    return ReproduciblePdf(bytes);
}

}  // namespace vetrel::lab
