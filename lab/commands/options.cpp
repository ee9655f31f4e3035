// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/commands/options.h"

#include "lab/common/error.h"

namespace vetrel::lab {

Options::Options(QString command, std::vector<OptionSpec> specs, bool takesArguments)
    : command_(std::move(command)), specs_(std::move(specs)), takesArguments_(takesArguments) {}

const OptionSpec* Options::find(const QString& name) const {
    for (const OptionSpec& spec : specs_) {
        if (name == QLatin1String(spec.name)) {
            return &spec;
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
        const OptionSpec* spec = find(name);
        if (spec == nullptr) {
            throw UsageError(QStringLiteral("неизвестный параметр ") + Echoed(name) +
                             QStringLiteral(" команды ") + command_);
        }
        if (!spec->takesValue) {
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
