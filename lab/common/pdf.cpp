// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/common/pdf.h"

#include <QDateTime>

namespace vetrel::lab {

QByteArray ReproduciblePdf(QByteArray pdf) {
    static const QByteArray kKey = "/CreationDate (D:";
    // In the document's information dictionary, which Qt writes first.
    const qsizetype at = pdf.left(4096).indexOf(kKey);
    // Without the key, or without a bracket closing it, the document is returned unchanged.
    const qsizetype end = at < 0 ? -1 : pdf.indexOf(')', at);
    if (end < 0) {
        return pdf;
    }
    // The closing bracket is counted, so the whole entry is replaced.
    const qsizetype length = end + 1 - at;
    bool given = false;
    const qint64 epoch = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&given);
    QByteArray entry;
    if (given && epoch >= 0 && epoch < 253402300800) {  // up to the year 9999
        entry = kKey +
                QDateTime::fromSecsSinceEpoch(epoch, Qt::UTC)
                    .toString(QStringLiteral("yyyyMMddHHmmss"))
                    .toLatin1() +
                "Z)";
    }
    // Only an entry of equal length may go in, since the file's cross-reference table holds byte
    // offsets. With "Z)" at its end the new entry has 17 + 14 + 2 = 33 bytes; if the one found is
    // longer, or no usable time was given, spaces take its place.
    if (entry.size() != length) {
        entry = QByteArray(length, ' ');
    }
    pdf.replace(at, length, entry);
    return pdf;
}

}  // namespace vetrel::lab
