// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stored_layout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/spin_edit.h"

namespace vetrel::platform {
namespace {

QFont Family(const char* family, bool bold) {
    QFont font;
    font.setFamilies({QString::fromLatin1(family)});
    font.setBold(bold);
    return font;
}

// A window as its stored layout builds it (setupUi): the window's font and pixel size first,
// then its controls, each given a font of its own with no size and then its pixel size.
struct LaidOut {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    TSpinEdit* spin = nullptr;
    QLineEdit* edit = nullptr;
    QLabel* label = nullptr;
    // The pixel size of the window's font when its first control was made.
    int windowPixelsThen = 0;

    void Build() {
        window->resize(200, 80);
        window->setFont(Family("Arial", false));
        window->setProperty("fontPixelSize", 11);
        windowPixelsThen = window->font().pixelSize();

        spin = new TSpinEdit(window.get());
        spin->setGeometry(8, 8, 80, 22);
        spin->setFont(Family("Arial", true));
        spin->setProperty("fontPixelSize", 12);
        spin->setValue(8000);

        // In the window's font.
        edit = new QLineEdit(window.get());
        edit->setGeometry(8, 40, 80, 22);
        edit->setText(QStringLiteral("0.25"));

        label = new QLabel(QStringLiteral(", дБ"), window.get());
        label->setGeometry(100, 8, 60, 16);
        label->setFont(Family("MS Sans Serif", false));
        label->setProperty("fontPixelSize", 13);
    }
};

void ExpectSameFont(const QWidget& got, const QWidget& expected) {
    SCOPED_TRACE(expected.metaObject()->className());
    EXPECT_EQ(got.font(), expected.font());
    EXPECT_EQ(got.font().family(), expected.font().family());
    EXPECT_EQ(got.font().pixelSize(), expected.font().pixelSize());
    EXPECT_EQ(got.font().bold(), expected.font().bold());
    // What the control inherits is still marked as inherited from the window.
    EXPECT_EQ(got.font().resolveMask(), expected.font().resolveMask());
}

// What a control shows, its text drawn by its own text layout (a window's picture and a
// control's come in different formats).
QImage Drawn(QWidget* control) {
    return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(LayoutFontSizes, ControlsEndWithTheFontsAndPicturesOfPixelSizesAppliedAfterTheLayout) {
    LaidOut after;
    after.Build();
    ApplyFontPixelSizes(after.window.get());
    EXPECT_EQ(after.windowPixelsThen, -1) << "the layout alone gives no pixel size";

    LaidOut held;
    {
        LayoutFontSizes sizes(held.window.get());
        held.Build();
        sizes.Apply();
    }
    EXPECT_EQ(held.windowPixelsThen, 11) << "the window's own size before its controls";

    ExpectSameFont(*held.window, *after.window);
    ExpectSameFont(*held.spin, *after.spin);
    ExpectSameFont(*held.edit, *after.edit);
    ExpectSameFont(*held.label, *after.label);
    EXPECT_EQ(held.spin->font().pixelSize(), 12);
    EXPECT_TRUE(held.spin->font().bold());
    // The line edits' font changes, held while the layout was built, have reached their texts.
    EXPECT_EQ(Drawn(held.spin), Drawn(after.spin));
    EXPECT_EQ(Drawn(held.edit), Drawn(after.edit));
    EXPECT_EQ(Drawn(held.window.get()), Drawn(after.window.get()));
}

TEST(LayoutFontSizes, HoldsNothingOutsideItsWindowNorOnceApplied) {
    QLineEdit elsewhere(QStringLiteral("8000"));
    elsewhere.resize(80, 22);
    QLineEdit reference(QStringLiteral("8000"));
    reference.resize(80, 22);
    QFont large = Family("Arial", true);
    large.setPixelSize(20);
    reference.setFont(large);

    LaidOut built;
    {
        LayoutFontSizes sizes(built.window.get());
        built.Build();
        elsewhere.setFont(large);
        EXPECT_EQ(Drawn(&elsewhere), Drawn(&reference)) << "another window's line edit";
        // Applied when it goes, without Apply.
    }
    EXPECT_EQ(built.spin->font().pixelSize(), 12);

    // Beside it, in another window with the same font, a line edit given the same font.
    QWidget otherWindow;
    otherWindow.setFont(built.window->font());
    auto* twin = new QLineEdit(built.edit->text(), &otherWindow);
    twin->setGeometry(built.edit->geometry());
    twin->setFont(large);
    built.edit->setFont(large);
    EXPECT_EQ(Drawn(built.edit), Drawn(twin)) << "a font change after the layout";
}

// Made under the loan of their parent's font, the text controls end as Qt's own made beside
// them: the same fonts, marked as inherited alike, shown alike; the application's font is back.
TEST(TextControls, AreMadeInTheirParentsFontAsQtsOwnAre) {
    const QFont application = QGuiApplication::font();
    QWidget window;
    QFont font = Family("Arial", true);
    font.setPixelSize(12);
    window.setFont(font);

    auto* spin = new TSpinEdit(&window);
    auto* qtSpin = new QSpinBox(&window);
    auto* memo = new TMemo(&window);
    auto* qtMemo = new QPlainTextEdit(&window);
    EXPECT_EQ(QGuiApplication::font(), application);
    for (const auto& [ours, qts] : {std::pair<QWidget*, QWidget*>{spin, qtSpin},
                                    std::pair<QWidget*, QWidget*>{memo, qtMemo}}) {
        SCOPED_TRACE(ours->metaObject()->className());
        EXPECT_EQ(ours->font(), qts->font());
        EXPECT_EQ(ours->font().resolveMask(), qts->font().resolveMask());
    }
    for (QPlainTextEdit* edit : {static_cast<QPlainTextEdit*>(memo), qtMemo}) {
        edit->setGeometry(0, 0, 120, 40);
        edit->setPlainText(QStringLiteral("Вольт/дел. 0.25"));
    }
    // As the program shows them: a text edit never shown may still show a scroll bar from its
    // first layout, whichever font that was in.
    window.resize(300, 200);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(Drawn(memo), Drawn(qtMemo));
}

QFont desktopNow;

QFont DesktopNow() {
    return desktopNow;
}

QImage TextIn(const QFont& font) {
    QImage picture(160, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(4, 20, QStringLiteral("Вольт/дел. 0.25 fi"));
    return picture;
}

void ThemeChange() {
    QWindow window;
    QEvent change(QEvent::ThemeChange);
    QCoreApplication::sendEvent(&window, &change);
}

TEST(ApplicationFontLoan, LendsTheSameGlyphsGivesTheFontBackAndThenFollowsTheDesktop) {
    const QFont application = QGuiApplication::font();
    desktopNow = application;
    QFont arial = Family("Arial", false);
    arial.setPixelSize(11);
    {
        ApplicationFontLoan loan(arial, DesktopNow);
        const QFont lent = QGuiApplication::font();
        EXPECT_EQ(lent.family(), arial.family());
        EXPECT_EQ(lent.pixelSize(), 11);
        EXPECT_NE(lent, arial) << "no control's font";
        EXPECT_EQ(TextIn(lent), TextIn(arial));
    }
    EXPECT_EQ(QGuiApplication::font(), application);

    // The desktop's font changes: the application's follows at the theme change.
    QFont larger = application;
    larger.setPointSizeF(application.pointSizeF() + 3);
    desktopNow = larger;
    ThemeChange();
    EXPECT_EQ(QGuiApplication::font(), larger);

    // A font the program chose itself stays.
    const QFont chosen = Family("DejaVu Serif", true);
    QGuiApplication::setFont(chosen);
    desktopNow = application;
    ThemeChange();
    EXPECT_EQ(QGuiApplication::font(), chosen);

    // A font with letter spacing of its own, which could not be lent unseen, is not.
    QFont spaced = arial;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    {
        ApplicationFontLoan loan(spaced, DesktopNow);
        EXPECT_EQ(QGuiApplication::font(), chosen);
    }
    QGuiApplication::setFont(application);
}

}  // namespace
}  // namespace vetrel::platform
