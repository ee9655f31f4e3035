// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace vetrel::platform {

// A failure of the platform (a picture file that cannot be opened or read, ...). It ends the
// event handler that raised it; the error guard (error_report.h) shows its message.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vetrel::platform
