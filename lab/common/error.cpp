// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/common/error.h"

namespace vetrel::lab {

QString Echoed(const QString& value) {
    // The limit applies to the escaped text, where one escape character takes four places. A cut
    // result has at most 100 + 1 + 50 = 151 characters, so cutting shortens any text longer than
    // 160.
    constexpr qsizetype kWhole = 160;
    constexpr qsizetype kHead = 100;
    constexpr qsizetype kTail = 50;
    QString shown;
    for (const QChar c : value) {
        // Line breaks and tabs are control characters too, so they are tested before the general
        // case, which would show them as \x0a and \x09.
        if (c == QLatin1Char('\n')) {
            shown += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\t')) {
            shown += QStringLiteral("\\t");
        } else if (c.category() == QChar::Other_Control) {
            shown += QStringLiteral("\\x") +
                     QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    if (shown.size() <= kWhole) {
        return shown;
    }
    QString head = shown.left(kHead);
    QString tail = shown.right(kTail);
    // Whole characters only: no half of a surrogate pair at either cut.
    if (head.back().isHighSurrogate()) {
        head.chop(1);
    }
    if (tail.front().isLowSurrogate()) {
        tail.remove(0, 1);
    }
    return head + QStringLiteral("…") + tail;
}

}  // namespace vetrel::lab
