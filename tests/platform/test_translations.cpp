// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/translations.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/spin_edit.h"
#include "tests/support/qt_printers.h"
#include "tests/support/table_rows.h"

namespace vetrel::platform {
namespace {

// The entries of the open context menu, without their mnemonics and shortcuts; the menu is
// closed. Nothing when no menu is open.
std::optional<QStringList> TakeOpenMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
        return std::nullopt;
    }
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            entries << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        }
    }
    menu->close();
    return entries;
}

// The entries of the context menu that a right click on `widget` opens. A spin edit runs its
// menu in a modal loop of its own, where the timer reads it; the other text controls pop it up
// and return at once.
QStringList ContextMenuEntries(QWidget* widget) {
    auto entries = std::make_shared<std::optional<QStringList>>();
    QTimer::singleShot(0, [entries] {
        if (!*entries) {
            *entries = TakeOpenMenu();
        }
    });
    // A scrolling text control takes the mouse on its viewport.
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    QWidget* target = area != nullptr ? area->viewport() : widget;
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    if (!*entries) {
        *entries = TakeOpenMenu();
    }
    return entries->value_or(QStringList());
}

struct LanguageCase {
    const char* name;
    QLocale locale;
    const char* copy;
    const char* selectAll;
};

using vetrel::testing::PrintTo;

class QtTranslations : public ::testing::TestWithParam<LanguageCase> {
protected:
    void TearDown() override { InstallQtTranslations(QLocale::c()); }
};

TEST_P(QtTranslations, TextControlsContextMenusFollowTheLanguage) {
    const LanguageCase& c = GetParam();
    InstallQtTranslations(c.locale);

    QWidget window;
    window.resize(300, 200);
    auto* spin = new TSpinEdit(&window);
    spin->setGeometry(0, 0, 57, 23);
    auto* memo = new QPlainTextEdit(QStringLiteral("text"), &window);
    memo->setGeometry(0, 40, 200, 100);
    memo->setReadOnly(true);
    window.show();

    for (QWidget* control : {static_cast<QWidget*>(spin), static_cast<QWidget*>(memo)}) {
        SCOPED_TRACE(control->metaObject()->className());
        const QStringList entries = ContextMenuEntries(control);
        EXPECT_TRUE(entries.contains(QString::fromUtf8(c.copy)))
            << entries.join(", ").toStdString();
        EXPECT_TRUE(entries.contains(QString::fromUtf8(c.selectAll)))
            << entries.join(", ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, QtTranslations,
    ::testing::Values(LanguageCase{"Russian", QLocale(QLocale::Russian, QLocale::Russia),
                                   "Копировать", "Выделить всё"},
                      LanguageCase{"English", QLocale(QLocale::English, QLocale::UnitedStates),
                                   "Copy", "Select All"},
                      LanguageCase{"C", QLocale::c(), "Copy", "Select All"}),
    vetrel::testing::RowName());

TEST(QtTranslationsMissing, LeaveQtsTextsEnglish) {
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_TRUE(InstallQtTranslations(QLocale(QLocale::Russian, QLocale::Russia)));
    // A folder without translations replaces the Russian one by none.
    EXPECT_FALSE(InstallQtTranslations(QLocale(QLocale::Russian, QLocale::Russia), empty.path()));
    QLineEdit edit;
    edit.show();
    const QStringList entries = ContextMenuEntries(&edit);
    EXPECT_TRUE(entries.contains(QStringLiteral("Copy"))) << entries.join(", ").toStdString();
}

}  // namespace
}  // namespace vetrel::platform
