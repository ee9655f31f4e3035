// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stored_layout.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace vetrel::platform
