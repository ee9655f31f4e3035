// SPDX-License-Identifier: GPL-3.0-or-later
// Linux: a missing family answered by an alias of an installed one in Qt's font database
// (system.h). Without it, every request for the missing name first fails to match, then has
// fontconfig sort its fallbacks for that name (about a million instructions for each name, style
// and script), and only then tries the substitute; the engine loaded for the substitute has
// fontconfig's fallbacks sorted once more for its multi-font engine. With the alias the request
// matches the installed family at once and the fallbacks are sorted only if a glyph is missing.
#include <QString>

#include "platform/system.h"

// Qt's platform font database's interface for aliases (qpa/qplatformfontdatabase.h, in Qt's
// private headers, which Debian ships apart); the one function used is declared here as Qt
// defines it, exported by Qt Gui under its private interface's symbol version.
class QPlatformFontDatabase {
public:
    static void registerAliasToFontFamily(const QString& familyName, const QString& alias);
};

namespace vetrel::platform {

bool AnswerMissingFamilyWith(const QString& missing, const QString& installed) {
    QPlatformFontDatabase::registerAliasToFontFamily(installed, missing);
    return true;
}

}  // namespace vetrel::platform
