// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Qt's text in GoogleTest's messages: a failing comparison of QStrings shows the text in quotes,
// not the bytes of the object.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
