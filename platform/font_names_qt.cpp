// SPDX-License-Identifier: GPL-3.0-or-later
// Windows and the browser: a missing family is left to Qt's font substitutions (system.h).
#include <QString>

#include "platform/system.h"

namespace vetrel::platform {

bool AnswerMissingFamilyWith(const QString& /*missing*/, const QString& /*installed*/) {
    return false;
}

}  // namespace vetrel::platform
