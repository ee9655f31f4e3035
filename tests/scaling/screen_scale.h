// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>

namespace vetrel::scaling {

// The screen scale this run of the test program was started with, as an exact fraction
// (QT_SCALE_FACTOR is given in decimals: "1.25" is 125/100).
struct ScreenScale {
    int num = 1;
    int den = 1;
    QString text = QStringLiteral("1");

    double value() const { return double(num) / den; }

    // Where the edge before logical pixel `u` (in window coordinates) lies in device pixels: the
    // nearest device pixel edge to u * scale, halves upwards. Logical pixel u covers the device
    // pixels DeviceEdge(u) .. DeviceEdge(u + 1) - 1. Exact integer arithmetic, u >= 0.
    int DeviceEdge(int u) const {
        return int((2 * std::int64_t(u) * num + den) / (2 * std::int64_t(den)));
    }

    // The logical pixel that covers device pixel `d` (d >= 0).
    int LogicalOf(int d) const;

    // The device pixels a logical rectangle covers.
    QRect DeviceRect(const QRect& logical) const;

    // The picture of `logical` enlarged by the rule above: every logical pixel becomes the block
    // of device pixels it covers, of its own colour.
    QImage Enlarge(const QImage& logical) const;
};

// Set once by main() from --scale=F before any test runs.
const ScreenScale& Scale();
void SetScale(const ScreenScale& scale);

// Parses a positive decimal such as "2", "1.5" or "1.25"; false for anything else.
bool ParseScale(const QString& text, ScreenScale& scale);

}  // namespace vetrel::scaling
