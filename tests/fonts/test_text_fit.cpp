// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of the three windows shows whole in the box the layout gives it, in the fonts that
// the program really gets on this system (after the platform's substitutes for fonts it lacks).
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/program.h"
#include "reference/about1.h"
#include "reference/metodichka.h"
#include "tests/panel/panel_fixture.h"

namespace vetrel::panel::testing {
namespace {

// One text as its control draws it: the font, the box (control coordinates) and the flags of
// QPainter::drawText, which QLabel and the push button's style use.
struct DrawnText {
    std::string control;
    QString text;
    QFont font;
    QRect box;
    int flags;
};

std::vector<DrawnText> TextsOf(QWidget* window) {
    std::vector<DrawnText> texts;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) {
            continue;  // a picture
        }
        // QLabel keeps Qt::TextWordWrap among its alignment flags while word wrap is on.
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        texts.push_back({label->objectName().toStdString(), label->text(), label->font(),
                         label->contentsRect(), flags});
    }
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect box =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        texts.push_back({button->objectName().toStdString(), button->text(), button->font(), box,
                         Qt::AlignCenter | Qt::TextShowMnemonic});
    }
    return texts;
}

// The pixels that the text lights outside its box when it is drawn unclipped, with antialiasing
// as on the screen: each is a pixel the control loses.
int PixelsOutside(const DrawnText& t) {
    constexpr int kMargin = 40;
    QImage canvas(t.box.width() + 2 * kMargin, t.box.height() + 2 * kMargin, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const QRect box(kMargin, kMargin, t.box.width(), t.box.height());
    {
        QPainter painter(&canvas);
        painter.setFont(t.font);
        painter.setPen(Qt::black);
        painter.drawText(box, t.flags | Qt::TextDontClip, t.text);
    }
    int outside = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (!box.contains(x, y) && canvas.pixel(x, y) != QColor(Qt::white).rgb()) {
                ++outside;
            }
        }
    }
    return outside;
}

class TextFit : public PanelTest {};

TEST_F(TextFit, EveryTextOfTheThreeWindowsShowsWholeInItsBox) {
    Start();
    int checked = 0;
    // The instructions window has no text of its own beside its memo, which scrolls.
    for (QWidget* window : {static_cast<QWidget*>(form_), static_cast<QWidget*>(Form2),
                            static_cast<QWidget*>(AboutBox)}) {
        // As each window shows itself: the about box's labels take the sizes of their texts
        // when the box is first polished.
        window->ensurePolished();
        for (const DrawnText& t : TextsOf(window)) {
            ++checked;
            const QFontInfo real(t.font);
            EXPECT_EQ(PixelsOutside(t), 0)
                << window->objectName().toStdString() << "." << t.control << " \""
                << t.text.toStdString() << "\" in " << real.family().toStdString() << " "
                << real.pixelSize() << " px, box " << t.box.width() << " x " << t.box.height();
        }
    }
    // The main window's eleven texts and the about box's six labels and button.
    EXPECT_EQ(checked, 18);
}

}  // namespace
}  // namespace vetrel::panel::testing
