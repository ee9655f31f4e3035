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

// The desktop's font: Qt's platform theme's, which is the application's font while the program
// sets none.
QFont DesktopFont();

// Lends `font` to the application while the loan lives. What is lent is `font` with its letter
// spacing of none given the other way round (in pixels rather than in percent, or back): it
// draws the same glyphs in the same places, but it is no control's font, so a control made
// meanwhile resolves its own font, and what it inherits, as it would without the loan (Qt skips
// that where the application's font already equals it). A font with letter spacing of its own is
// not lent. The application's font is given back when the loan ends. Qt follows the desktop's
// font only while the program has never set the application's; once a loan has given the
// desktop's font back, the application's font goes on following it: at each theme change, the
// desktop's font as `desktopFont` then gives it becomes the application's again, as long as the
// application's font is still the one the desktop gave last (a font the program chose itself
// stays). A window that resolves its font during a loan takes the lent font's attributes where
// it sets none, so a loan is kept to the making of one control (LendingFontOf). Needs the
// QGuiApplication.
class ApplicationFontLoan {
public:
    explicit ApplicationFontLoan(const QFont& font, QFont (*desktopFont)() = DesktopFont);
    ~ApplicationFontLoan();
    ApplicationFontLoan(const ApplicationFontLoan&) = delete;
    ApplicationFontLoan& operator=(const ApplicationFontLoan&) = delete;

private:
    bool lent_ = false;
    QFont returned_;
    QFont (*desktopFont_)();
};

// For a text control's constructor, to give its base class: `parent`, with the parent's font lent
// to the application until EndFontLoan, which the constructor calls first. Qt's line edit and
// text edit lay out their empty text or document in the application's font as they are made,
// before they take their own, the parent's, and so load a font that no control draws with; in
// the parent's font, which the window loads anyway, they load none. A control without a parent
// takes the application's font itself, and nothing is lent.
QWidget* LendingFontOf(QWidget* parent);
void EndFontLoan();

}  // namespace vetrel::platform
