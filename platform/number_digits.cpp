// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/number_digits.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace vetrel::platform {

namespace {

// "d.ddde+XX" (or with another decimal separator) to its digits and exponent: every ASCII digit
// before the 'e' is a digit of the mantissa, whatever separator stands between them.
Digits Parse(const char* text, const char* end) {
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

}  // namespace

Digits ScientificDigitsByPrintf(double magnitude, int precision) {
    // A double's "%.16e" needs at most 24 characters; a multi-byte separator a few more.
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, magnitude);
    if (length <= 0 || length >= int(sizeof buffer)) {
        return Digits{};
    }
    return Parse(buffer, buffer + length);
}

#ifndef __EMSCRIPTEN__
Digits ScientificDigitsByToChars(double magnitude, int precision) {
    // Independent of the C locale (the process runs with setlocale(LC_ALL, "") under Qt).
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude,
                                      std::chars_format::scientific, precision - 1);
    if (result.ec != std::errc()) {
        return Digits{};  // cannot happen: 64 characters hold any double in this form
    }
    *result.ptr = '\0';
    return Parse(buffer, result.ptr);
}
#endif

Digits ScientificDigits(double magnitude, int precision) {
#ifdef __EMSCRIPTEN__
    return ScientificDigitsByPrintf(magnitude, precision);
#else
    return ScientificDigitsByToChars(magnitude, precision);
#endif
}

}  // namespace vetrel::platform
