// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vetrel::lab {

// The page layout that every handout of vetrel-lab shares (the answer key, the blank sheet, the
// student's report): HTML pieces in one style, laid out as one HTML page with its pictures
// inside or as a PDF of A4 pages from the same HTML.

// The pictures' scale: twice their nominal size, sharp on paper.
constexpr double kFigureScale = 2.0;

QString Escaped(const QString& text);

// An HTML table; `groups` > 1 lays long tables out in side-by-side column groups. The cells
// are text, escaped here.
QString Table(const QStringList& header, const std::vector<QStringList>& rows, int groups = 1);

// A paragraph of HTML; a term and its definition (HTML); a result, set off and in bold (HTML);
// the settings line of a measurement (text).
QString Paragraph(const QString& html);
QString Definition(const QString& term, const QString& text);
QString Result(const QString& html);
QString Settings(const QString& text);

// Where a picture goes: a data: address inside an HTML page, a resource of a PDF's document.
using ImageSource = std::function<QString(const QImage&)>;

// A picture at `width` CSS pixels, centred, with its caption (text) under it.
QString Figure(const ImageSource& source, const QImage& image, double width,
               const QString& caption);

// A line to fill in where `value` is empty, else the value.
QString Blank(const QString& value);

// The body of a page, given where its pictures go.
using PageBody = std::function<QString(const ImageSource&)>;

// The page as HTML with its pictures embedded as PNG, titled `title`.
QByteArray HtmlDocument(const QString& title, const PageBody& body);
// The same page as a PDF of A4 pages, its pictures as the document's resources; `documentTitle`
// is the text document's title, `title` the PDF's. The bytes carry no creation date unless
// SOURCE_DATE_EPOCH sets one. Throws OutputError when Qt writes nothing. Needs a
// QGuiApplication.
QByteArray PdfDocument(const QString& title, const QString& documentTitle, const PageBody& body);

}  // namespace vetrel::lab
