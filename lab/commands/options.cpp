// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/commands/options.h"

#include <QStringList>

#include "lab/common/error.h"

namespace vetrel::lab {

QString OptionTableHelp(const OptionTable& table, int column) {
    QString text;
    const QString indent(column, QLatin1Char(' '));
    for (const OptionRow& row : table) {
        if (row.help == nullptr) {
            continue;
        }
        QString label =
            QStringLiteral("  ") + QString::fromUtf8(row.label != nullptr ? row.label : row.name);
        if (row.label == nullptr && row.value != nullptr) {
            label += QLatin1Char(' ') + QString::fromUtf8(row.value);
        }
        const QStringList lines = QString::fromUtf8(row.help).split(QLatin1Char('\n'));
        text +=
            label.leftJustified(column - 1) + QLatin1Char(' ') + lines.first() + QLatin1Char('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            text += indent + lines[i] + QLatin1Char('\n');
        }
    }
    return text;
}

Options::Options(QString command, OptionTable table, bool takesArguments)
    : command_(std::move(command)), table_(std::move(table)), takesArguments_(takesArguments) {}

const OptionRow* Options::find(const QString& name) const {
    for (const OptionRow& row : table_) {
        if (name == QLatin1String(row.name)) {
            return &row;
        }
    }
    return nullptr;
}

void Options::parse(const QList<Argument>& arguments) {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const Argument& argument = arguments[i];
        const QString& word = argument.text;
        const bool looksLikeOption = word.size() > 1 && word.startsWith(QLatin1Char('-'));
        if ((optionsEnded || !looksLikeOption) && takesArguments_) {
            arguments_.append(argument);
            continue;
        }
        if (optionsEnded || !looksLikeOption) {
            throw UsageError(QStringLiteral("лишний аргумент «") + Echoed(word) +
                             QStringLiteral("» команды ") + command_);
        }
        if (word == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            help_ = true;
            continue;
        }
        if (word == QLatin1String("--decimal-comma")) {
            decimalComma_ = true;
            continue;
        }
        QString name = word;
        Argument value;
        bool inlineValue = false;
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        if (word.startsWith(QLatin1String("--")) && equals > 2) {
            name = word.left(equals);
            // The value's bytes follow the "=", whose byte offset equals its character offset
            // because the name before it is plain ASCII.
            const qsizetype rawEquals = argument.raw.indexOf('=');
            value = {argument.raw.mid(rawEquals + 1), word.mid(equals + 1)};
            inlineValue = true;
        }
        const OptionRow* row = find(name);
        if (row == nullptr) {
            throw UsageError(QStringLiteral("неизвестный параметр ") + Echoed(name) +
                             QStringLiteral(" команды ") + command_);
        }
        if (!row->takesValue()) {
            if (inlineValue) {
                throw UsageError(QStringLiteral("параметр ") + name +
                                 QStringLiteral(" не принимает значения"));
            }
        } else if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                throw UsageError(QStringLiteral("параметру ") + name +
                                 QStringLiteral(" нужно значение"));
            }
            value = arguments[++i];
        }
        if (values_.contains(name)) {
            throw UsageError(QStringLiteral("параметр ") + name + QStringLiteral(" указан дважды"));
        }
        values_.insert(name, value);
    }
}

Argument Options::path(const QString& name) const {
    const Argument p = values_.value(name);
    if (p.raw.isEmpty()) {
        throw UsageError(QStringLiteral("параметру ") + name + QStringLiteral(" нужно имя файла"));
    }
    return p;
}

}  // namespace vetrel::lab
