// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include "lab/answers/answers.h"
#include "lab/student/check.h"
#include "lab/student/sheet.h"

namespace vetrel::lab {

// The student's pages, laid out as the answer key is (lab/report/layout): HTML with its
// pictures inside, or A4 PDF pages. All need a QGuiApplication.

// The measurement sheet to print: the title block, then each table of SheetLayout with the
// bench's settings, its settings column filled and its measured cells blank to write in, or
// filled from `sheet` (the teacher's copy: ModelSheet).
QByteArray SheetHtml(const student::Sheet& sheet, bool filled);
QByteArray SheetPdf(const student::Sheet& sheet, bool filled);

// The student's report to hand in: the title block (student, group, date), the check's
// summary, each table with the student's values and what is off marked, the characteristics
// with the student's points over the model's curves, the screen readings, the voltages and the
// computed quantities, and under each table what is off and by how much. `verdict` is
// CheckSheet(sheet, answers).
QByteArray StudentReportHtml(const student::Sheet& sheet, const student::SheetVerdict& verdict,
                             const Answers& answers);
QByteArray StudentReportPdf(const student::Sheet& sheet, const student::SheetVerdict& verdict,
                            const Answers& answers);

}  // namespace vetrel::lab
