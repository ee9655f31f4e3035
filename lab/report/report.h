// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "lab/answers/answers.h"
#include "lab/measurements/scope.h"

namespace vetrel::lab {

// The exercise's answer key: the four measurements of the instructions done on the bench with
// the settings each item names, the quantities read off the way a student reads them, and the
// definitions used.
struct ReportSettings {
    std::int32_t threshold = 0;  // dB, the regulators' threshold (the panel's start value)
    QString group;               // the title block; an empty field is left as a line to fill
    QString student;
};

// The key: the answers, and the screens of item 3.3 as the student sketches them, each after
// kReportRedraws redraws.
struct Report {
    ReportSettings settings;
    Answers answers;
    ScopeShot pulse;
    ScopeShot limiter;
    ScopeShot clipper;
};

constexpr int kReportRedraws = 2;

Report BuildReport(const ReportSettings& settings);

// The key as an HTML page with its figures inside as SVG, and as a PDF of A4 pages with the
// same content, its figures drawn as vectors at the text's width: a figure is kept on one page
// with the settings line before it and its caption, a heading with what follows it, and no
// text is drawn on two pages. Both need a QGuiApplication.
QByteArray ReportHtml(const Report& report);
QByteArray ReportPdf(const Report& report);

}  // namespace vetrel::lab
