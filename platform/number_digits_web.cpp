// SPDX-License-Identifier: GPL-3.0-or-later
// ScientificDigits in the browser: emscripten's libc++ has no floating-point std::to_chars, and
// its C library's printf is exact.
#include "platform/number_digits.h"

namespace vetrel::platform {

Digits ScientificDigits(double magnitude, int precision) {
    return ScientificDigitsByPrintf(magnitude, precision);
}

}  // namespace vetrel::platform
