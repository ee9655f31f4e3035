// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vetrel::lab {

// One word of the command line: its bytes as the system passed them, which name files exactly
// even when they are no valid UTF-8, and its text for parsing and messages.
struct Argument {
    QByteArray raw;
    QString text;
};
QList<Argument> Arguments(const QList<QByteArray>& raw);

}  // namespace vetrel::lab
