// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vetrel::platform {

// The fonts that the windows' layouts name but a Linux desktop lacks, each replaced by an
// installed font of similar widths, chosen here for every window: "MS Sans Serif" by Liberation
// Sans (the metric twin of Arial; fontconfig's own fallback, DejaVu Sans, is wider and cuts the
// last pixels of the narrow unit labels), and Arial by Liberation Sans, as fontconfig finds it
// on Linux (Windows has Arial; Qt's own font list, without fontconfig, needs the substitute).
// In the browser, which has no fonts of its own for the program, Liberation Sans is first
// added from the program's resources, and every font is hinted as Debian's fontconfig hints
// it (vertically only), so that the texts are drawn as on the Linux desktop. Families the system has are left alone. Takes effect for fonts resolved after it; each
// call after the first does nothing.
void InstallFontSubstitutes();

}  // namespace vetrel::platform
