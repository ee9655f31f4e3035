// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/number_digits.h"

#include <cstdio>
#include <cstdlib>

namespace vetrel::platform {

// "d.ddde+XX" (or with another decimal separator) to its digits and exponent: every ASCII digit
// before the 'e' is a digit of the mantissa, whatever separator stands between them.
Digits ParseScientific(const char* text, const char* end) {
    Digits result;
    const char* p = text;
    for (; p != end && *p != 'e' && *p != 'E'; ++p) {
        if (*p >= '0' && *p <= '9') {
            result.digits.push_back(*p);
        }
    }
    if (p != end) {
        result.exponent = std::atoi(p + 1);  // "+XX" or "-XX", terminated by the caller
    }
    return result;
}

Digits ScientificDigitsByPrintf(double magnitude, int precision) {
    // A double's "%.16e" needs at most 24 characters; a multi-byte separator a few more.
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, magnitude);
    if (length <= 0 || length >= int(sizeof buffer)) {
        return Digits{};
    }
    return ParseScientific(buffer, buffer + length);
}

}  // namespace vetrel::platform
