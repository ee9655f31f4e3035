// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vetrel::lab {

// Comma-separated values as RFC 4180 writes them: fields separated by commas, every record
// (the last one too) ended by CR LF; a field holding a comma, a double quote, CR or LF is
// enclosed in double quotes, with each double quote inside doubled. UTF-8, no byte-order mark.
class CsvWriter {
public:
    void addRecord(const QStringList& fields);
    const QByteArray& data() const { return data_; }

    static QString Field(const QString& text);

private:
    QByteArray data_;
};

}  // namespace vetrel::lab
