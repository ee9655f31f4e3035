// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/common/argument.h"

#include "platform/console.h"

namespace vetrel::lab {

// Keeps each word's untouched bytes beside the text made from them, in command-line order; no
// words give an empty list.
QList<Argument> Arguments(const QList<QByteArray>& raw) {
    QList<Argument> arguments;
    for (const QByteArray& word : raw) {
        arguments.push_back({word, platform::CommandLineText(word)});
    }
    return arguments;
}

}  // namespace vetrel::lab
