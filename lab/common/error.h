// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

namespace vetrel::lab {

// What vetrel-lab reports on standard error: a Russian message, kept as Qt text beside the
// byte string that std::exception carries.
class LabError : public std::runtime_error {
public:
    explicit LabError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A mistake on the command line: an unknown command or option, a missing or bad value, the same
// file named for two outputs. The program prints the message with a hint to the help and ends
// with status 2.
class UsageError : public LabError {
public:
    using LabError::LabError;
};

// An output that could not be written: a file, a device or the standard output. The program
// prints the message and ends with status 1.
class OutputError : public LabError {
public:
    using LabError::LabError;
};

// A value the user gave, as a message quotes it: its control characters written out ("\n",
// "\t", "\x1b"), so that the message stays one line and sends the terminal no commands; whole up
// to 160 characters, else its first 100 and its last 50 with "…" between them (a file's name
// keeps its end), so that a message about a huge argument stays a line or two.
QString Echoed(const QString& value);

}  // namespace vetrel::lab
