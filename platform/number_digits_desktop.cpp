// SPDX-License-Identifier: GPL-3.0-or-later
// ScientificDigits on Linux and Windows: by std::to_chars.
#include <charconv>
#include <system_error>

#include "platform/number_digits.h"

namespace vetrel::platform {

Digits ScientificDigitsByToChars(double magnitude, int precision) {
    // Independent of the C locale (the process runs with setlocale(LC_ALL, "") under Qt).
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, magnitude,
                                      std::chars_format::scientific, precision - 1);
    if (result.ec != std::errc()) {
        return Digits{};  // cannot happen: 64 characters hold any double in this form
    }
    *result.ptr = '\0';
    return ParseScientific(buffer, result.ptr);
}

Digits ScientificDigits(double magnitude, int precision) {
    return ScientificDigitsByToChars(magnitude, precision);
}

}  // namespace vetrel::platform
