// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stored_layout.h"

#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPointer>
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

// Watches the events of the whole program while a layout is built on `root` (an application's
// event filter sees them before their receivers).
class LayoutFontSizes::Watch : public QObject {
public:
    explicit Watch(QWidget* root) : root_(root) {
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Applies the pixel sizes with the line edits' font changes still held, then lets each line
    // edit take its final font once.
    void Apply() {
        if (root_ != nullptr) {
            ApplyFontPixelSizes(root_);
        }
        QCoreApplication::instance()->removeEventFilter(this);
        const QList<QPointer<QLineEdit>> held = std::move(held_);
        for (const QPointer<QLineEdit>& edit : held) {
            if (edit != nullptr) {
                QEvent change(QEvent::FontChange);
                QCoreApplication::sendEvent(edit, &change);
            }
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (root_ == nullptr) {
            return false;
        }
        if (event->type() == QEvent::DynamicPropertyChange && watched == root_ &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "fontPixelSize") {
            // The layout sets the window's font first, then its pixel size, then makes its
            // controls, which inherit the window's font.
            ApplyFontPixelSize(root_);
        } else if (event->type() == QEvent::FontChange) {
            auto* edit = qobject_cast<QLineEdit*>(watched);
            if (edit != nullptr && root_->isAncestorOf(edit)) {
                if (!held_.contains(edit)) {
                    held_.append(edit);
                }
                return true;
            }
        }
        return false;
    }

private:
    QPointer<QWidget> root_;
    QList<QPointer<QLineEdit>> held_;
};

LayoutFontSizes::LayoutFontSizes(QWidget* root) : watch_(std::make_unique<Watch>(root)) {
    // The layouts' fonts as this system has them, before the layout sets any of them.
    InstallFontSubstitutes();
}

LayoutFontSizes::~LayoutFontSizes() {
    Apply();
}

void LayoutFontSizes::Apply() {
    if (watch_ != nullptr) {
        watch_->Apply();
        watch_.reset();
    }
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
