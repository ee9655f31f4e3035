// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/bitmap.h"

namespace vetrel::platform {

namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;

// The pixels of a line from (x0, y0) to (x1, y1), end point left out, are those of Bresenham's
// line: with n = max(|dx|, |dy|) steps along the major axis, pixel i (0 <= i < n) lies i steps
// along the major axis from the start and offset(i) steps along the minor one, where
//     offset(i) = round(i * dm / n),  dm = the minor axis' |delta|,
// an exact half rounding toward the start: offset(i) = floor((2 i dm + n - 1) / (2 n)).
// Coordinates are 32-bit, so n and dm are below 2^32 and i * dm, n * offset stay below 2^64:
// all of it is done in unsigned 64-bit arithmetic, without overflow, and the clipped range of i
// is found by inverting offset() rather than by walking pixels outside the bitmap.
struct LineStepper {
    u64 n;   // steps along the major axis, > 0
    u64 dm;  // |delta| along the minor axis, <= n

    // offset(i) and the remainder (2 i dm + n - 1) mod 2n, for stepping on from i.
    void at(u64 i, u64& offset, u64& rem) const {
        const u64 p = i * dm;  // < 2^64
        const u64 q = p / n;
        const u64 r = p % n;
        const u64 num = 2 * r + n - 1;  // < 3n < 2^34
        offset = q + num / (2 * n);
        rem = num % (2 * n);
    }

    // The smallest i with offset(i) >= lo, for 1 <= lo <= dm.
    u64 firstWithOffsetAtLeast(u64 lo) const {
        // offset(i) >= lo  <=>  i dm >= n lo - floor((n - 1) / 2)
        const u64 t = n * lo - (n - 1) / 2;
        return (t + dm - 1) / dm;
    }

    // The largest i with offset(i) <= hi, for 0 <= hi <= dm, dm > 0.
    u64 lastWithOffsetAtMost(u64 hi) const {
        // offset(i) <= hi  <=>  i dm <= n hi + floor(n / 2)
        return (n * hi + n / 2) / dm;
    }
};

// The range [lo, hi] of steps i for which start + sign * i lies in [0, size - 1].
void clipAxis(i64 start, int sign, i64 size, i64& lo, i64& hi) {
    if (sign > 0) {
        lo = -start;
        hi = size - 1 - start;
    } else {
        lo = start - (size - 1);
        hi = start;
    }
}

// A line from (x0, y0) by its major and minor axes: step i lies at majorStart + majorSign * i
// along the major axis and minorStart + minorSign * offset(i) along the minor one.
struct AxisLine {
    bool xMajor;
    i64 majorStart;
    i64 minorStart;
    int majorSign;
    int minorSign;
    LineStepper steps;
};

// The line from (x0, y0) to (x1, y1), or none when it has no step (the two points coincide).
std::optional<AxisLine> LineBetween(i64 x0, i64 y0, i64 x1, i64 y1) {
    const i64 dx = x1 - x0;
    const i64 dy = y1 - y0;
    const u64 adx = u64(dx < 0 ? -dx : dx);
    const u64 ady = u64(dy < 0 ? -dy : dy);
    const bool xMajor = adx >= ady;
    const u64 n = xMajor ? adx : ady;
    if (n == 0) {
        return std::nullopt;
    }
    return AxisLine{xMajor,
                    xMajor ? x0 : y0,
                    xMajor ? y0 : x0,
                    (xMajor ? dx : dy) < 0 ? -1 : 1,
                    (xMajor ? dy : dx) < 0 ? -1 : 1,
                    LineStepper{n, xMajor ? ady : adx}};
}

struct StepRange {
    i64 lo;
    i64 hi;
};

// The steps of `line` whose pixels lie inside a w x h bitmap (w, h > 0), found by inverting
// offset() rather than by walking pixels outside it; none when no pixel does.
std::optional<StepRange> VisibleSteps(const AxisLine& line, i64 w, i64 h) {
    const LineStepper& steps = line.steps;
    // Steps whose major coordinate lies inside the bitmap, within the line's n steps.
    i64 lo;
    i64 hi;
    clipAxis(line.majorStart, line.majorSign, line.xMajor ? w : h, lo, hi);
    lo = std::max<i64>(lo, 0);
    hi = std::min<i64>(hi, i64(steps.n - 1));
    if (lo > hi) {
        return std::nullopt;
    }
    // Offsets along the minor axis that lie inside the bitmap, within the line's 0 .. dm.
    i64 offLo;
    i64 offHi;
    clipAxis(line.minorStart, line.minorSign, line.xMajor ? h : w, offLo, offHi);
    offLo = std::max<i64>(offLo, 0);
    offHi = std::min<i64>(offHi, i64(steps.dm));
    if (offLo > offHi) {
        return std::nullopt;
    }
    if (offLo > 0) {
        const u64 first = steps.firstWithOffsetAtLeast(u64(offLo));
        if (first > u64(hi)) {
            return std::nullopt;
        }
        lo = std::max<i64>(lo, i64(first));
    }
    if (steps.dm > 0) {
        // offHi >= 0 here; the result may exceed n - 1 and is then cut by hi.
        const u64 last = steps.lastWithOffsetAtMost(u64(offHi));
        if (last < u64(lo)) {
            return std::nullopt;
        }
        hi = std::min<i64>(hi, i64(std::min<u64>(last, steps.n - 1)));
    }
    if (lo > hi) {
        return std::nullopt;
    }
    return StepRange{lo, hi};
}

// Paints the steps `visible` of `line` into `target` (RGB32), carrying Bresenham's error term
// from the first of them on. A dotted pen lights the even steps counted from the line's start,
// whatever is clipped, and paints the odd ones in `gap`.
void PaintSteps(QImage* target, const AxisLine& line, StepRange visible, std::uint32_t pen,
                std::uint32_t gap, bool dotted) {
    uchar* bits = target->bits();
    const qsizetype stride = target->bytesPerLine();
    u64 offset;
    u64 rem;
    line.steps.at(u64(visible.lo), offset, rem);
    const u64 twoN = 2 * line.steps.n;
    const u64 twoDm = 2 * line.steps.dm;
    for (i64 i = visible.lo; i <= visible.hi; ++i) {
        const i64 major = line.majorStart + line.majorSign * i;
        const i64 minor = line.minorStart + line.minorSign * i64(offset);
        const i64 px = line.xMajor ? major : minor;
        const i64 py = line.xMajor ? minor : major;
        auto* row = reinterpret_cast<std::uint32_t*>(bits + py * stride);
        row[px] = (dotted && (i & 1)) ? gap : pen;
        rem += twoDm;
        if (rem >= twoN) {
            rem -= twoN;
            ++offset;
        }
    }
}

}  // namespace

TCanvas::TCanvas(QImage* target) : target_(target) {}

void TCanvas::changed() {
    if (onChange_) {
        onChange_();
    }
}

void TCanvas::FillRect(int left, int top, int right, int bottom) {
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(right, target_->width());
    const int y1 = std::min(bottom, target_->height());
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const std::uint32_t p = PixelOf(brushColor_);
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(target_->scanLine(y));
        std::fill(row + x0, row + x1, p);
    }
    changed();
}

void TCanvas::MoveTo(int x, int y) {
    penPos_ = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y) {
    const i64 x0 = penPos_.x();
    const i64 y0 = penPos_.y();
    penPos_ = QPoint(x, y);
    if (drawLine(x0, y0, x, y)) {
        changed();
    }
}

bool TCanvas::drawLine(i64 x0, i64 y0, i64 x1, i64 y1) {
    const i64 w = target_->width();
    const i64 h = target_->height();
    const std::optional<AxisLine> line = LineBetween(x0, y0, x1, y1);
    if (!line || w <= 0 || h <= 0) {
        return false;
    }
    const std::optional<StepRange> visible = VisibleSteps(*line, w, h);
    if (!visible) {
        return false;
    }
    PaintSteps(target_, *line, *visible, PixelOf(penColor_), PixelOf(brushColor_),
               penStyle_ == TPenStyle::psDot);
    return true;
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    // A handle of its own keeps the source intact should it share pixels with the target.
    const QImage src = bitmap.image();
    if (src.isNull()) {
        return;
    }
    const QImage source =
        src.format() == QImage::Format_RGB32 ? src : src.convertToFormat(QImage::Format_RGB32);
    const i64 x0 = std::max<i64>(x, 0);
    const i64 y0 = std::max<i64>(y, 0);
    const i64 x1 = std::min<i64>(i64(x) + source.width(), target_->width());
    const i64 y1 = std::min<i64>(i64(y) + source.height(), target_->height());
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    for (i64 ty = y0; ty < y1; ++ty) {
        const auto* from =
            reinterpret_cast<const std::uint32_t*>(source.constScanLine(int(ty - y))) + (x0 - x);
        auto* to = reinterpret_cast<std::uint32_t*>(target_->scanLine(int(ty))) + x0;
        std::memcpy(to, from, std::size_t(x1 - x0) * sizeof(std::uint32_t));
    }
    changed();
}

}  // namespace vetrel::platform
