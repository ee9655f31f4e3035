// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/common/csv.h"

namespace vetrel::lab {

QString CsvWriter::Field(const QString& text) {
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                       text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!quote) {
        return text;
    }
    QString inner = text;
    // Inner quotes are doubled before the outer pair is added; the other way round the enclosing
    // quotes would be doubled too.
    inner.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Appends one record to those already held. An empty list still adds a line end, which makes an
// empty record.
void CsvWriter::addRecord(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields) {
        quoted << Field(field);
    }
    data_ += quoted.join(QLatin1Char(',')).toUtf8();
    data_ += "\r\n";
}

}  // namespace vetrel::lab
