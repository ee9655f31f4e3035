// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace vetrel::lab {

// A PDF of Qt's writer made the same bytes on every run of the same command (a teacher compares
// two keys, a packager checks a reproducible build): its creation date is SOURCE_DATE_EPOCH's
// where that is set, and left out otherwise (blanked in place, so that no offset in the file
// moves). The font objects' order is the program's hash seed's, fixed at start-up.
QByteArray ReproduciblePdf(QByteArray pdf);

}  // namespace vetrel::lab
