// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/common/argument.h"

namespace vetrel::lab {

QList<Argument> Arguments(const QList<QByteArray>& raw) {
    QList<Argument> arguments;
    for (const QByteArray& word : raw) {
#ifdef Q_OS_WIN
        // Windows hands the words over as UTF-8 (from its wide command line).
        arguments.push_back({word, QString::fromUtf8(word)});
#else
        arguments.push_back({word, QString::fromLocal8Bit(word)});
#endif
    }
    return arguments;
}

}  // namespace vetrel::lab
