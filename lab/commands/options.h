// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <vector>

#include "lab/common/argument.h"

namespace vetrel::lab {

// An option of a command: its long name with the dashes ("--device") and whether it takes a
// value, given as the next word or after "=" ("--device limiter", "--device=limiter").
struct OptionSpec {
    const char* name;
    bool takesValue;
};

// The options of one command line, parsed as users expect of a command-line tool: "--name
// value" and "--name=value"; "-h" and "--help" anywhere ask for the help; "--decimal-comma" is
// known to every command; "--" ends the options. A word starting with "-" that is no option of
// the command is refused as an unknown option (a lone "-" is an argument, the standard output
// where a file is expected). The commands take no further arguments, so any other word is
// refused too, unless the command takes files: then such words, and every word after "--",
// are its arguments. An option's value is the next word whatever it looks like: "--csv -" and
// "--level -5" work. Every refusal throws UsageError.
class Options {
public:
    Options(QString command, std::vector<OptionSpec> specs, bool takesArguments = false);

    void parse(const QList<Argument>& arguments);

    bool helpAsked() const { return help_; }
    bool decimalComma() const { return decimalComma_; }
    bool has(const QString& name) const { return values_.contains(name); }
    QString value(const QString& name) const { return values_.value(name).text; }
    // A file name as given, never empty; "-" stands for the standard output.
    Argument path(const QString& name) const;
    // The words that are no options, in their order (a command that takes files).
    const QList<Argument>& arguments() const { return arguments_; }

private:
    const OptionSpec* find(const QString& name) const;

    QString command_;
    std::vector<OptionSpec> specs_;
    QMap<QString, Argument> values_;
    QList<Argument> arguments_;
    bool takesArguments_ = false;
    bool help_ = false;
    bool decimalComma_ = false;
};

}  // namespace vetrel::lab
