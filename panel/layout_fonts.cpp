#include "panel/layout_fonts.h"

#include <QFont>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace vetrel::panel {

namespace {

void ApplyOne(QWidget* widget) {
    const QVariant spec = widget->property("pixelFont");
    if (!spec.isValid()) {
        return;
    }
    const QStringList parts = spec.toString().split(QLatin1Char(';'));
    if (parts.size() < 2) {
        return;
    }
    QFont font(parts[0]);
    font.setPixelSize(parts[1].toInt());
    font.setBold(parts.contains(QStringLiteral("bold")));
    // A fixed pitch is only requested: the family named stays the one used.
    font.setFixedPitch(parts.contains(QStringLiteral("fixed")));
    widget->setFont(font);
}

}  // namespace

void ApplyLayoutFonts(QWidget* root) {
    // The root first, so that the descendants' own fonts are set over what they inherit.
    ApplyOne(root);
    for (QWidget* child : root->findChildren<QWidget*>()) {
        ApplyOne(child);
    }
}

}  // namespace vetrel::panel
