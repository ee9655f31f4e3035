// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace vetrel::platform {

// The decimal digits of a finite, non-zero magnitude rounded to `precision` significant digits
// (1 to 17) from its exact binary value, ties to even: `digits` holds exactly `precision`
// digits, the first non-zero, and the magnitude is d.ddd x 10^exponent. Two paths that must give
// the same result for every double: std::to_chars, where the standard library has it for
// floating point, and the C library's "%.*e", which is exact on glibc, musl (emscripten) and the
// MinGW runtime's own printf. ScientificDigits takes the first, except in the browser, whose
// libc++ has no floating-point to_chars (number_digits_desktop.cpp, number_digits_web.cpp);
// elsewhere both are built, so that a native test can check the second against the first.
struct Digits {
    std::string digits;
    int exponent = 0;
};

Digits ScientificDigits(double magnitude, int precision);
Digits ScientificDigitsByPrintf(double magnitude, int precision);
// Not in the browser edition.
Digits ScientificDigitsByToChars(double magnitude, int precision);

// The digits and exponent of the text [text, end) in the form "d.ddde+XX", whatever decimal
// separator stands between the digits; `end` points at a terminating NUL.
Digits ParseScientific(const char* text, const char* end);

}  // namespace vetrel::platform
