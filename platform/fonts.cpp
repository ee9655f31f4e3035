// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fonts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <optional>

#include "platform/system.h"

namespace vetrel::platform {

namespace {

struct Substitute {
    const char* family;      // as the layouts name it
    QStringList candidates;  // installed replacements, the first found serves
};

// The character heights, in pixels, at which the layouts use the families replaced here.
constexpr int kLayoutHeights[] = {11, 13};

// What the layouts write in these families: Russian letters, figures and the punctuation of
// the units (", В", ", дБ").
QString LayoutSample() {
    return QStringLiteral(
        "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя0123456789 ,.");
}

QFont AtHeight(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

// True when `family` takes more room than `replacement` at any of the layouts' heights.
bool LargerThan(const QString& family, const QString& replacement) {
    const QString sample = LayoutSample();
    for (const int pixels : kLayoutHeights) {
        const QFontMetrics own(AtHeight(family, pixels));
        const QFontMetrics other(AtHeight(replacement, pixels));
        if (own.horizontalAdvance(sample) > other.horizontalAdvance(sample) ||
            own.height() > other.height()) {
            return true;
        }
    }
    return false;
}

// The layouts' families that the system has but in a larger font, with their replacements.
QHash<QString, QString>& Replaced() {
    static QHash<QString, QString> replaced;
    return replaced;
}

// Gives the application the desktop's new font at a theme change, as Qt does for a program that
// never set the application's font; one for the whole program, made by the first loan given back.
class DesktopFontFollower : public QObject {
public:
    DesktopFontFollower() {
        setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(this);
    }

    // The application's font is the desktop's, `font`, as `desktopFont` gives it.
    void Follow(const QFont& font, QFont (*desktopFont)()) {
        followed_ = font;
        desktopFont_ = desktopFont;
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        // Qt sends a theme change to each window in turn: the first one that finds the
        // application's font still the desktop's last one gives it the new one.
        if (event->type() == QEvent::ThemeChange && QGuiApplication::font() == followed_) {
            followed_ = desktopFont_();
            QGuiApplication::setFont(followed_);
        }
        return false;
    }

private:
    QFont followed_;
    QFont (*desktopFont_)() = DesktopFont;
};

DesktopFontFollower* Follower() {
    static QPointer<DesktopFontFollower> follower;
    if (follower == nullptr) {
        follower = new DesktopFontFollower;
    }
    return follower;
}

// The loan of LendingFontOf, while one control is made.
std::optional<ApplicationFontLoan>& ControlFontLoan() {
    static std::optional<ApplicationFontLoan> loan;
    return loan;
}

}  // namespace

QFont DesktopFont() {
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

ApplicationFontLoan::ApplicationFontLoan(const QFont& font, QFont (*desktopFont)())
    : returned_(QGuiApplication::font()), desktopFont_(desktopFont) {
    if (font.letterSpacing() != 0) {
        return;
    }
    QFont lent = font;
    lent.setLetterSpacing(font.letterSpacingType() == QFont::AbsoluteSpacing
                              ? QFont::PercentageSpacing
                              : QFont::AbsoluteSpacing,
                          0);
    QGuiApplication::setFont(lent);
    lent_ = true;
}

ApplicationFontLoan::~ApplicationFontLoan() {
    if (!lent_) {
        return;
    }
    QGuiApplication::setFont(returned_);
    if (returned_ == desktopFont_()) {
        Follower()->Follow(returned_, desktopFont_);
    }
}

QWidget* LendingFontOf(QWidget* parent) {
    if (parent != nullptr) {
        ControlFontLoan().emplace(parent->font());
    }
    return parent;
}

void EndFontLoan() {
    ControlFontLoan().reset();
}

void InstallFontSubstitutes() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    InstallCarriedFonts();
    const Substitute substitutes[] = {
        {"MS Sans Serif", {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")}},
        // Fontconfig finds Liberation Sans for Arial by itself; Qt's own font list (the Windows
        // edition's, where a system lacks Arial) does not.
        {"Arial", {QStringLiteral("Liberation Sans")}},
    };
    // The installed families by their own names; an alias, which the check below asks
    // fontconfig to resolve, is not needed for the candidates.
    const QStringList systemFamilies = QFontDatabase::families();
    for (const Substitute& s : substitutes) {
        const QString family = QString::fromLatin1(s.family);
        if (!QFontDatabase::hasFamily(family)) {
            const auto found = std::find_if(
                s.candidates.cbegin(), s.candidates.cend(),
                [&](const QString& c) { return systemFamilies.contains(c, Qt::CaseInsensitive); });
            if (found == s.candidates.cend() || !AnswerMissingFamilyWith(family, *found)) {
                QFont::insertSubstitutions(family, s.candidates);
            }
            continue;
        }
        for (const QString& candidate : s.candidates) {
            if (candidate != family && QFontDatabase::hasFamily(candidate)) {
                if (LargerThan(family, candidate)) {
                    Replaced().insert(family, candidate);
                }
                break;
            }
        }
    }
}

QFont ShownFont(const QFont& font) {
    const QString family = font.family();
    QFont shown = font;
    const auto replaced = Replaced().constFind(family);
    if (replaced != Replaced().constEnd()) {
        shown.setFamilies({*replaced});
    }
    const bool layoutFamily =
        family == QLatin1String("MS Sans Serif") || family == QLatin1String("Arial");
    if (HintReplacedFontsVertically() && layoutFamily &&
        (replaced != Replaced().constEnd() || !QFontDatabase::hasFamily(family))) {
        shown.setHintingPreference(QFont::PreferVerticalHinting);
    }
    return shown;
}

}  // namespace vetrel::platform
