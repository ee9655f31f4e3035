// SPDX-License-Identifier: GPL-3.0-or-later
// Windows and the browser: the pages are left to the system (system.h).
#include "platform/system.h"

namespace vetrel::platform {

bool ReleaseProgramFilePages(const void* /*data*/, qsizetype /*size*/) {
    return false;
}

}  // namespace vetrel::platform
