// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>

namespace vetrel::platform {

// The general number format with 15 significant digits: the value is first rounded to 15
// significant digits, then written in fixed-point without trailing zeros, "-" for negatives, "0"
// for zero (and -0), no thousands separators, the decimal separator of DecimalSeparator(), read
// at every call. Outside the fixed-point range (rounded magnitudes below 1E-5 or at or above 1E15)
// the exponent form of the same format: "1,5E20", "-1E-7" (mantissa without trailing zeros,
// "E", the exponent's sign only when negative). Infinities and NaN give "INF", "-INF", "NAN".
QString FloatToStr(double value);
QString FloatToStr(double value, QChar decimalSeparator);

// The user's decimal separator: on Linux the current locale's (QLocale(), which reads LC_ALL,
// LC_NUMERIC and LANG), on Windows the regional settings' (LOCALE_SDECIMAL, which the user may
// set to any text of up to three characters) unless the program set a default QLocale of its
// own; the point where none is set.
QString DecimalSeparator();

}  // namespace vetrel::platform
