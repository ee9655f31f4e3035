// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <vector>

#include "lab/common/argument.h"

namespace vetrel::lab {

// A row of a command's option table: the option's long name with the dashes ("--device"), the
// word that stands for its value in the help ("УСТРОЙСТВО"; none for a switch, which takes no
// value: a value is given as the next word or after "=", "--device limiter",
// "--device=limiter"), and its entry in the help: what it does, its range and its default, each
// "\n" starting a line of its own under the first. A row without an entry is named in the entry
// or the label of the row before it ("--from ДБ, --to ДБ").
struct OptionRow {
    const char* name;
    const char* value = nullptr;
    const char* help = nullptr;
    const char* label = nullptr;  // the help's left column, when it is more than name and value

    bool takesValue() const { return value != nullptr; }
};

// A command's options, in the order of its help: what parses its command line and what its help
// lists.
using OptionTable = std::vector<OptionRow>;

// The help's list of the options of `table`: a line per row with an entry, the option and the
// word of its value (or its label) from the third column, the entry from `column` on (at least
// one blank after the label), its further lines under the first.
QString OptionTableHelp(const OptionTable& table, int column);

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
    Options(QString command, OptionTable table, bool takesArguments = false);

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
    const OptionRow* find(const QString& name) const;

    QString command_;
    OptionTable table_;
    QMap<QString, Argument> values_;
    QList<Argument> arguments_;
    bool takesArguments_ = false;
    bool help_ = false;
    bool decimalComma_ = false;
};

}  // namespace vetrel::lab
