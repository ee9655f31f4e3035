#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace vetrel::lab {

// An output file that cannot be written. The program prints the message and ends with exit
// status 1.
class OutputError : public std::runtime_error {
public:
    explicit OutputError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Writes `data` to the file `path` whole or not at all: the bytes go to a temporary file
// beside it, which replaces the file only once everything is written, so a failure never
// leaves a half-written file or spoils the one that was there. Throws OutputError naming the
// path and the reason.
void WriteOutputFile(const QString& path, const QByteArray& data);

}  // namespace vetrel::lab
