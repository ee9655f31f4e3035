// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/scaling/screen_scale.h"

#include <QRegularExpression>

#include <numeric>

namespace vetrel::scaling {

namespace {
// Keeps the current screen scale and converts between logical units and device pixels with a
// fraction num/den. ParseScale builds the fraction from text, and SetScale stores it for later
// calls of Scale. LogicalOf inverts DeviceEdge, and Enlarge uses both to size and fill its image.
ScreenScale current;
}

const ScreenScale& Scale() {
    return current;
}
void SetScale(const ScreenScale& scale) {
    current = scale;
}

// On failure scale is left untouched. "1.25" gives 125/100, reduced to 5/4.
bool ParseScale(const QString& text, ScreenScale& scale) {
    // Whole part and up to four decimals; 0 and anything with a sign or exponent are refused.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2})(?:\\.([0-9]{1,4}))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    const QString decimals = match.captured(2);
    // Joins the digits, at most six, so the number fits an int.
    const int num = (match.captured(1) + decimals).toInt();
    int den = 1;
    for (qsizetype i = 0; i < decimals.size(); ++i) {
        den *= 10;
    }
    if (num == 0) {
        return false;
    }
    const int g = std::gcd(num, den);
    scale.num = num / g;
    scale.den = den / g;
    scale.text = text;
    return true;
}

// Finds the largest u whose DeviceEdge is not beyond d, for d from 0 up.
int ScreenScale::LogicalOf(int d) const {
    int u = d * den / num;  // at most one off either way
    while (u > 0 && DeviceEdge(u) > d) {
        --u;
    }
    while (DeviceEdge(u + 1) <= d) {
        ++u;
    }
    return u;
}

QRect ScreenScale::DeviceRect(const QRect& logical) const {
    const int left = DeviceEdge(logical.left());
    const int top = DeviceEdge(logical.top());
    // Sizes are differences of converted edges, so adjoining rectangles still meet.
    return QRect(left, top, DeviceEdge(logical.left() + logical.width()) - left,
                 DeviceEdge(logical.top() + logical.height()) - top);
}

QImage ScreenScale::Enlarge(const QImage& logical) const {
    const QImage from = logical.convertToFormat(QImage::Format_RGB32);
    QImage to(DeviceEdge(from.width()), DeviceEdge(from.height()), QImage::Format_RGB32);
    for (int y = 0; y < to.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(from.constScanLine(LogicalOf(y)));
        auto* dst = reinterpret_cast<QRgb*>(to.scanLine(y));
        for (int x = 0; x < to.width(); ++x) {
            // Copies without blending, so no new colours appear.
            dst[x] = src[LogicalOf(x)];
        }
    }
    return to;
}

}  // namespace vetrel::scaling
