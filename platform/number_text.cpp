// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/number_text.h"

#include <QLocale>

#include "platform/number_digits.h"
#include "platform/system.h"

#include <cmath>
#include <string>

namespace vetrel::platform {

namespace {

// The general format keeps fixed-point while the value, rounded to 15 significant digits, lies
// in [1E-5, 1E15); its decimal exponent is then between -5 and 14.
constexpr int kPrecision = 15;
constexpr int kLowestFixedExponent = -5;

QString Format(double value, const QString& separator) {
    if (std::isnan(value)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    }
    if (value == 0.0) {
        return QStringLiteral("0");  // -0.0 as well
    }

    // The exact decimal rounding to 15 significant digits, independent of the C locale.
    Digits rounded = ScientificDigits(std::fabs(value), kPrecision);
    std::string& digits = rounded.digits;
    const int exponent = rounded.exponent;
    if (digits.empty()) {
        return QString();  // cannot happen: a finite non-zero double always has digits
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }

    QString out;
    if (value < 0) {
        out += QLatin1Char('-');
    }
    if (exponent >= kLowestFixedExponent && exponent < kPrecision) {
        if (exponent >= 0) {
            const std::size_t integerDigits = std::size_t(exponent) + 1;
            if (digits.size() <= integerDigits) {
                out += QString::fromLatin1(digits);
                out += QString(int(integerDigits - digits.size()), QLatin1Char('0'));
            } else {
                out += QString::fromLatin1(digits.substr(0, integerDigits));
                out += separator;
                out += QString::fromLatin1(digits.substr(integerDigits));
            }
        } else {
            out += QLatin1Char('0');
            out += separator;
            out += QString(-exponent - 1, QLatin1Char('0'));
            out += QString::fromLatin1(digits);
        }
    } else {
        out += QLatin1Char(digits[0]);
        if (digits.size() > 1) {
            out += separator;
            out += QString::fromLatin1(digits.substr(1));
        }
        out += QLatin1Char('E');
        out += QString::number(exponent);
    }
    return out;
}

}  // namespace

QString DecimalSeparator() {
    const QString separator = RegionalDecimalSeparator();
    return separator.isEmpty() ? QStringLiteral(".") : separator;
}

QString FloatToStr(double value) {
    return Format(value, DecimalSeparator());
}

QString FloatToStr(double value, QChar decimalSeparator) {
    return Format(value, QString(decimalSeparator));
}

}  // namespace vetrel::platform
