// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stored_layout.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QWidget>

#include <limits>

#include "platform/fonts.h"

namespace vetrel::platform {

namespace {

// The stored pixel size, and the font as this system shows it (fonts.h).
void ApplyFontPixelSize(QWidget* widget) {
    QFont font = ShownFont(widget->font());
    bool changed = font != widget->font();
    const QVariant stored = widget->property("fontPixelSize");
    if (stored.isValid()) {
        font.setPixelSize(stored.toInt());
        changed = true;
    }
    if (changed) {
        widget->setFont(font);
    }
}

}  // namespace

void ApplyFontPixelSizes(QWidget* root) {
    // The layouts' fonts as this system has them, before any of them is resolved.
    InstallFontSubstitutes();
    // The controls first, the window last: a control with a size of its own then has its final
    // font before the window's size changes, so it is not laid out again in the window's size
    // on the way (a text control lays out its text at every change of its font, loading the
    // font at that size). The controls that use the window's font take its size at the end.
    const QList<QWidget*> children = root->findChildren<QWidget*>();
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        ApplyFontPixelSize(*child);
    }
    ApplyFontPixelSize(root);
}

void FitLabelToText(QLabel* label) {
    const QFontMetrics metrics(label->font());
    QSize size;
    if (label->wordWrap()) {
        const QRect bounds(0, 0, label->width(), std::numeric_limits<int>::max() / 2);
        size = metrics
                   .boundingRect(bounds, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                 label->text())
                   .size();
    } else {
        size = QSize(metrics.horizontalAdvance(label->text()), metrics.height());
    }
    label->resize(size);
}

void ApplyAutoSize(QWidget* root) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->property("autoSize").toBool()) {
            FitLabelToText(label);
        }
    }
}

}  // namespace vetrel::platform
