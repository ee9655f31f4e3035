// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/commands/values.h"

#include <QRegularExpression>
#include <QStringList>

#include "lab/common/error.h"
#include "model/panel.h"
#include "platform/number_text.h"

namespace vetrel::lab {

namespace {

QString Quoted(const QString& value) {
    return QStringLiteral("«") + value + QStringLiteral("»");
}

// Gives the option and its value as they appear in messages, for example --level «abc».
QString Given(const QString& option, const QString& value) {
    return option + QStringLiteral(" ") + Quoted(Echoed(value));
}

// Numbers in messages as on the command line: with a point, whatever the output's separator.
QString Plain(double value) {
    return platform::FloatToStr(value, QLatin1Char('.'));
}

}  // namespace

// The match is exact, including case. Names are gathered while searching, so when the loop ends
// without a match the list for the message is already complete.
model::DeviceKind ParseDevice(const QString& option, const QString& value) {
    QStringList names;
    for (const model::DeviceKind device : Devices()) {
        if (value == DeviceOptionName(device)) {
            return device;
        }
        names << DeviceOptionName(device);
    }
    throw UsageError(QStringLiteral("неизвестное устройство ") + Given(option, value) +
                     QStringLiteral("; возможны: ") + names.join(QStringLiteral(", ")));
}

// Only these exact lower-case words are accepted; "Sine" or an empty value ends in the error that
// lists the choices.
model::SignalMode ParseSignal(const QString& option, const QString& value) {
    if (value == QLatin1String("sine")) {
        return model::smSine;
    }
    if (value == QLatin1String("pulse")) {
        return model::smRadioPulse;
    }
    if (value == QLatin1String("off")) {
        return model::smOff;
    }
    throw UsageError(QStringLiteral("неизвестный сигнал ") + Given(option, value) +
                     QStringLiteral("; возможны: sine (синус), pulse (радиоимпульс), off "
                                    "(генератор выключен)"));
}

// Accepts exactly on and off; forms such as 1, yes or ON are refused.
bool ParseOnOff(const QString& option, const QString& value) {
    if (value == QLatin1String("on")) {
        return true;
    }
    if (value == QLatin1String("off")) {
        return false;
    }
    throw UsageError(QStringLiteral("неверное значение ") + Given(option, value) +
                     QStringLiteral("; возможны: on, off"));
}

// Works in two stages so the message fits the mistake: text that is not a whole number is told
// apart from a number outside the limits. Both limits are inclusive.
std::int32_t ParseWhole(const QString& option, const QString& value, std::int32_t lowest,
                        std::int32_t highest, const QString& what) {
    // The anchored pattern has to cover the whole value, so "+7" and "-20" pass while "7.0",
    // "12dB" and an empty value do not. Being static, it is compiled once.
    static const QRegularExpression kWhole(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    const QString range = QStringLiteral(" от ") + QString::number(lowest) +
                          QStringLiteral(" до ") + QString::number(highest);
    if (!kWhole.match(value).hasMatch()) {
        throw UsageError(what + QStringLiteral(": ") + Given(option, value) +
                         QStringLiteral(" — не целое число; допустимо целое") + range);
    }
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);  // false only beyond 64 bits
    // The flag is needed besides the limits: on overflow the conversion returns 0, which would
    // pass as a valid level between -99 and 40.
    if (!ok || number < lowest || number > highest) {
        throw UsageError(what + QStringLiteral(": ") + Given(option, value) +
                         QStringLiteral(" вне пределов; допустимо") + range);
    }
    // The cast loses nothing, since the number lies between two 32-bit limits by now.
    return static_cast<std::int32_t>(number);
}

namespace {

// A real number with a point or a comma, unchecked for range.
double ParseNumber(const QString& option, const QString& value, const QString& what,
                   const QString& allowed) {
    // Digits are required on at least one side of the separator: "0.5", "5." and ",5" pass, while
    // ".", "1e3", "1.2.3" and "nan" do not.
    static const QRegularExpression kReal(QRegularExpression::anchoredPattern(
        QStringLiteral("[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)")));
    if (!kReal.match(value).hasMatch()) {
        throw UsageError(what + QStringLiteral(": ") + Given(option, value) +
                         QStringLiteral(" — не число; ") + allowed);
    }
    QString text = value;
    // The pattern admits one separator at most, so the replacement cannot turn a grouped number
    // such as "1,000.5" into something else; such text was refused above.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toDouble();  // always the C locale's syntax
}

}  // namespace

double ParseReal(const QString& option, const QString& value, double lowest, double highest,
                 const QString& what) {
    // Built before parsing because both failures, not a number and out of range, end with the same
    // hint.
    const QString allowed =
        QStringLiteral("допустимо от ") + Plain(lowest) + QStringLiteral(" до ") + Plain(highest);
    const double number = ParseNumber(option, value, what, allowed);
    // Written as a negated conjunction, so a value that compares false with everything would be
    // refused too. A digit string too long for a double becomes infinity and fails the upper
    // limit.
    if (!(number >= lowest && number <= highest)) {
        throw UsageError(what + QStringLiteral(": ") + Given(option, value) +
                         QStringLiteral(" вне пределов; ") + allowed);
    }
    return number;
}

// Returns the switch position, not the milliseconds: "0.5" gives 3. The steps are read from the
// model's control, so the accepted values and the list in the message cannot differ.
int ParseTimeBase(const QString& option, const QString& value) {
    QStringList steps;
    for (int position = model::kTimeBaseControl.lowest; position <= model::kTimeBaseControl.highest;
         ++position) {
        // This first pass only collects the text of the steps, which ParseNumber needs for its own
        // message before any comparison is made.
        steps << Plain(model::TimePerDivAt(position));
    }
    const QString allowed = QStringLiteral("возможны: ") + steps.join(QStringLiteral(", "));
    const QString what = QStringLiteral("развёртка, мс/дел");
    const double ms = ParseNumber(option, value, what, allowed);
    for (int position = model::kTimeBaseControl.lowest; position <= model::kTimeBaseControl.highest;
         ++position) {
        // Compared exactly, with no tolerance: "0.5", "0,5" and "0.50" parse to the same double
        // and match, while "0.51" matches no step. A step added to the model therefore has to
        // equal the double that its decimal text parses to.
        if (ms == model::TimePerDivAt(position)) {
            return position;
        }
    }
    throw UsageError(what + QStringLiteral(": ") + Given(option, value) +
                     QStringLiteral(" — такой ступени нет; ") + allowed);
}

// Same scheme as ParseTimeBase, over the sensitivity control: the text is a number of volts per
// division and the result is the switch position that the settings store.
int ParseSensitivity(const QString& option, const QString& value) {
    QStringList steps;
    for (int position = model::kSensitivityControl.lowest;
         position <= model::kSensitivityControl.highest; ++position) {
        steps << Plain(VoltsPerDivAt(position));
    }
    const QString allowed = QStringLiteral("возможны: ") + steps.join(QStringLiteral(", "));
    const QString what = QStringLiteral("чувствительность, В/дел");
    const double volts = ParseNumber(option, value, what, allowed);
    for (int position = model::kSensitivityControl.lowest;
         position <= model::kSensitivityControl.highest; ++position) {
        // Exact equality again, so a value between two steps, such as 1.5 between 1.0 and 2.0, is
        // refused and not rounded to a neighbour.
        if (volts == VoltsPerDivAt(position)) {
            return position;
        }
    }
    throw UsageError(what + QStringLiteral(": ") + Given(option, value) +
                     QStringLiteral(" — такой ступени нет; ") + allowed);
}

}  // namespace vetrel::lab
