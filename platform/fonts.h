// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

namespace vetrel::platform {

// The fonts that the windows' layouts name, as this system can show them, chosen here for every
// window. "MS Sans Serif" is replaced by Liberation Sans (the metric twin of Arial) or Arial, and
// Arial by Liberation Sans, where the system lacks the family (a Linux desktop; fontconfig's own
// fallback, DejaVu Sans, is wider and cuts the last pixels of the narrow unit labels) and also
// where the family it has is larger than the replacement at the layouts' character heights (11
// and 13 pixels): wider over the layouts' letters and figures, or taller, as Wine's own MS Sans
// Serif is, whose "В" the 15-pixel unit label cuts. The replacement's widths are the ones every
// text of the layouts is checked to fit. A missing family is answered by the replacement, for
// fonts resolved after the call: on Linux as an alias of it in Qt's font database, elsewhere
// through Qt's font substitutions (system.h); a family the system has cannot be, so
// ShownFont gives the layouts' fonts in the replacement. In the browser, which has no fonts of
// its own for the program, Liberation Sans is first added from the program's resources, and
// every font is hinted as Debian's fontconfig hints it (vertically only), so that the texts are
// drawn as on the Linux desktop. Each call after the first does nothing. Needs the
// QGuiApplication.
void InstallFontSubstitutes();

// A layout's font as this system shows it: its family replaced where the system's font of that
// name is larger (see above). On Windows a font shown in a replacement (a missing family as well)
// is drawn with vertical hinting only, its glyphs keeping their designed widths as fontconfig's
// light hinting keeps them on Linux; Windows' full hinting rounds each glyph's width up to whole
// pixels, and ", В" in Liberation Sans then no longer fits its 15 pixels. Fonts of other
// families are returned as they are.
QFont ShownFont(const QFont& font);

}  // namespace vetrel::platform
