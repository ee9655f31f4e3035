// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/artwork.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vetrel::pictures {

namespace {

// The lettering is DejaVu Sans Condensed (fonts-dejavu-extra) at 11 pixels, fully hinted, without
// antialiasing: capitals 8 rows, descenders 2, so each line is 8 to 10 rows high, and the longest
// label takes 75 of the field's 78 pixels. The file is loaded by path and checked to be the font
// actually drawn, so no fontconfig substitution can change a pixel.
constexpr const char* kLetteringFontFile =
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf";
constexpr const char* kLetteringStyleName = "Condensed";
constexpr int kLetteringPixelSize = 11;

// The name under which the font database draws the lettering's file.
QString& LetteringFamily() {
    static QString family;
    return family;
}

QFont LetteringFont() {
    QFont font(LetteringFamily());
    font.setStyleName(QString::fromLatin1(kLetteringStyleName));
    font.setPixelSize(kLetteringPixelSize);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    return font;
}

// One line of lettering as a mask: `ink` is true where a pixel is set. `body` is the number of
// rows from the top of the ink to the baseline (the rest hangs below it).
struct InkLine {
    int width = 0;
    int height = 0;
    int body = 0;
    std::vector<bool> ink;
    bool at(int x, int y) const { return ink[static_cast<std::size_t>(y * width + x)]; }
};

InkLine RenderLine(const QString& text) {
    constexpr int kScratchW = 256;
    constexpr int kScratchH = 48;
    constexpr int kBaseline = 32;
    QImage scratch(kScratchW, kScratchH, QImage::Format_RGB32);
    scratch.fill(kWhite);
    {
        QPainter painter(&scratch);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(LetteringFont());
        painter.setPen(QColor(kBlack));
        painter.drawText(8, kBaseline, text);
    }
    // A pixel is ink when it is nearer black than white, whatever the rasteriser did.
    auto isInk = [&](int x, int y) { return qGray(scratch.pixel(x, y)) < 128; };
    int minX = kScratchW, maxX = -1, minY = kScratchH, maxY = -1;
    for (int y = 0; y < kScratchH; ++y) {
        for (int x = 0; x < kScratchW; ++x) {
            if (isInk(x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    InkLine line;
    if (maxX < 0) {
        return line;
    }
    line.width = maxX - minX + 1;
    line.height = maxY - minY + 1;
    line.body = kBaseline - minY;
    line.ink.resize(static_cast<std::size_t>(line.width * line.height));
    for (int y = 0; y < line.height; ++y) {
        for (int x = 0; x < line.width; ++x) {
            line.ink[static_cast<std::size_t>(y * line.width + x)] = isInk(minX + x, minY + y);
        }
    }
    return line;
}

void Stamp(QImage& image, const InkLine& line, int left, int top, QRgb colour) {
    for (int y = 0; y < line.height; ++y) {
        for (int x = 0; x < line.width; ++x) {
            if (line.at(x, y)) {
                image.setPixel(left + x, top + y, colour);
            }
        }
    }
}

// Inclusive rectangle fill, in the picture's own pixels.
void Fill(QImage& image, int x0, int y0, int x1, int y1, QRgb colour) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            image.setPixel(x, y, colour);
        }
    }
}

void HLine(QImage& image, int x0, int x1, int y) {
    Fill(image, x0, y, x1, y, kBlack);
}
void VLine(QImage& image, int x, int y0, int y1) {
    Fill(image, x, y0, x, y1, kBlack);
}

// A frame `thickness` pixels wide whose outer edges are x0..x1, y0..y1.
void Frame(QImage& image, int x0, int y0, int x1, int y1, int thickness, QRgb colour) {
    Fill(image, x0, y0, x1, y0 + thickness - 1, colour);
    Fill(image, x0, y1 - thickness + 1, x1, y1, colour);
    Fill(image, x0, y0, x0 + thickness - 1, y1, colour);
    Fill(image, x1 - thickness + 1, y0, x1, y1, colour);
}

// A junction: a 3 x 3 square centred on the point.
void Dot(QImage& image, int cx, int cy) {
    Fill(image, cx - 1, cy - 1, cx + 1, cy + 1, kBlack);
}

// Solid chevrons 5 pixels across and 3 deep, the tip at the given point.
void ArrowRight(QImage& image, int tipX, int y) {
    for (int d = 0; d < 3; ++d) {
        VLine(image, tipX - d, y - d, y + d);
    }
}

void ArrowUp(QImage& image, int x, int tipY) {
    for (int d = 0; d < 3; ++d) {
        HLine(image, x - d, x + d, tipY + d);
    }
}

struct BoxStyle {
    QRgb frame;
    QRgb field;
    QRgb lettering;
};

// Lays the label out centred in the box's 78 x 19 field. A single line keeps its capitals
// centred (descenders hang below), so stacked boxes share one baseline; two lines are set one
// blank row apart and centred together.
void DrawBox(QImage& image, int left, int top, const QString& label, const BoxStyle& style) {
    Fill(image, left, top, left + kBoxWidth - 1, top + kBoxHeight - 1, style.field);
    Frame(image, left, top, left + kBoxWidth - 1, top + kBoxHeight - 1, 1, style.frame);
    constexpr int kFieldW = kBoxWidth - 2;
    constexpr int kFieldH = kBoxHeight - 2;
    const QStringList texts = label.split(QLatin1Char('\n'));
    std::vector<InkLine> lines;
    for (const QString& text : texts) {
        lines.push_back(RenderLine(text));
    }
    int total = 0;
    for (const InkLine& line : lines) {
        if (line.width == 0 || line.width > kFieldW) {
            throw std::runtime_error("a label line is empty or wider than its box");
        }
        total += line.height;
    }
    constexpr int kLineGap = 1;
    total += kLineGap * static_cast<int>(lines.size() - 1);
    if (total > kFieldH) {
        throw std::runtime_error("a label is taller than its box");
    }
    if (lines.size() == 1) {
        const InkLine& line = lines.front();
        const int x = left + 1 + (kFieldW - line.width) / 2;
        const int y = top + 1 + (kFieldH - line.body) / 2;
        Stamp(image, line, x, y, style.lettering);
        return;
    }
    int y = top + 1 + (kFieldH - total) / 2;
    for (const InkLine& line : lines) {
        const int x = left + 1 + (kFieldW - line.width) / 2;
        Stamp(image, line, x, y, style.lettering);
        y += line.height + kLineGap;
    }
}

// Every pixel to the nearest colour of the palette, so that nothing else can ever appear.
void SnapToPalette(QImage& image, const std::vector<QRgb>& palette) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            QRgb best = palette.front();
            int bestDistance = -1;
            for (QRgb p : palette) {
                const int dr = qRed(c) - qRed(p);
                const int dg = qGreen(c) - qGreen(p);
                const int db = qBlue(c) - qBlue(p);
                const int distance = dr * dr + dg * dg + db * db;
                if (bestDistance < 0 || distance < bestDistance) {
                    bestDistance = distance;
                    best = p;
                }
            }
            image.setPixel(x, y, best);
        }
    }
}

// Titles sit on a common baseline: `baselineRow` is the lowest row of their capitals.
void DrawTitle(QImage& image, const QString& text, int left, int baselineRow) {
    const InkLine line = RenderLine(text);
    Stamp(image, line, left, baselineRow - line.body + 1, kBlack);
}

void DrawTitleCentred(QImage& image, const QString& text, int x0, int x1, int baselineRow) {
    const InkLine line = RenderLine(text);
    Stamp(image, line, x0 + (x1 - x0 + 1 - line.width) / 2, baselineRow - line.body + 1, kBlack);
}

struct DiagramBox {
    const char* label;
    int left;
    int top;
};

constexpr DiagramBox kDiagramBoxes[] = {
    {"Синус", 34, 122},
    {"Радиоимпульс", 34, 144},
    {"Отключено", 34, 166},
    {"Ограничитель\nуровня", 204, 30},
    {"Сжиматель", 204, 52},
    {"Расширитель", 204, 74},
    {"Пикосрезатель", 204, 96},
    {"Сжиматель", 204, 118},
    {"Отключено", 204, 140},
    {"Расширитель", 315, 118},
    {"Генератор\nшума", 315, 162},
};

// The icon's scene lies on a grid of 256 x 256 units, y downward. Each pixel is sampled at an
// even grid of points; a point takes the colour of the topmost shape that covers it, or none,
// and the pixel is the mean of its points, in integers. Nothing but this arithmetic decides a
// pixel, so the pictures do not depend on a rasteriser.
constexpr double kIconUnits = 256.0;

struct Rgb {
    int r;
    int g;
    int b;
};

Rgb Mix(Rgb from, Rgb to, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto channel = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b)};
}

bool InRoundedRect(double x, double y, double x0, double y0, double x1, double y1, double radius) {
    if (x < x0 || x > x1 || y < y0 || y > y1) {
        return false;
    }
    const double dx = x - std::clamp(x, x0 + radius, x1 - radius);
    const double dy = y - std::clamp(y, y0 + radius, y1 - radius);
    return dx * dx + dy * dy <= radius * radius;
}

bool InCircle(double x, double y, double cx, double cy, double radius) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

double SegmentDistance2(double x, double y, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay;
    const double length2 = vx * vx + vy * vy;
    double t = length2 > 0 ? ((x - ax) * vx + (y - ay) * vy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = x - (ax + t * vx), dy = y - (ay + t * vy);
    return dx * dx + dy * dy;
}

// Body, screen and lamp, in units.
constexpr double kBodyX0 = 12, kBodyY0 = 28, kBodyX1 = 244, kBodyY1 = 228, kBodyRadius = 26;
constexpr double kScreenX0 = 30, kScreenY0 = 44, kScreenX1 = 226, kScreenY1 = 172;
constexpr double kScreenRadius = 12;
constexpr double kGridStep = 24, kGridCentreX = 128, kGridCentreY = 108;
constexpr double kTraceX0 = 40, kTraceX1 = 216, kTraceStep = 0.5, kTraceSwing = 44;
constexpr double kKnobY = 200, kKnobRadius = 15;
constexpr double kKnobX[] = {62, 110};
constexpr double kLampX0 = 150, kLampY0 = 189, kLampX1 = 218, kLampY1 = 211;

constexpr Rgb kIconEdge{22, 25, 30};
constexpr Rgb kBodyTop{88, 96, 108};
constexpr Rgb kBodyBottom{50, 56, 66};
constexpr Rgb kScreenCentre{28, 66, 44};
constexpr Rgb kScreenRim{10, 30, 20};
constexpr Rgb kGraticule{52, 100, 70};
constexpr Rgb kTraceGlow{64, 132, 44};
constexpr Rgb kTrace{176, 255, 48};  // the lit buttons' field
constexpr Rgb kKnobFace{190, 194, 200};
constexpr Rgb kKnobShade{120, 126, 134};

// The trace's y at kTraceX0 + i * kTraceStep. The radio pulse steps from full to half swing at
// the middle of the screen, a zero crossing; the regulator's gain then recovers, and the swing
// settles above half.
std::vector<double> IconTrace(int periods) {
    std::vector<double> trace;
    const int steps = static_cast<int>(std::lround((kTraceX1 - kTraceX0) / kTraceStep));
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double envelope = t <= 0.5 ? 1.0 : 0.72 - 0.32 * std::exp(-(t - 0.5) * 9.0);
        trace.push_back(kGridCentreY -
                        kTraceSwing * envelope * std::sin(2.0 * std::numbers::pi * periods * t));
    }
    return trace;
}

class IconScene {
public:
    explicit IconScene(int size)
        : pixel_(kIconUnits / size),
          edge_(std::max(3.0, 0.6 * pixel_)),
          lampFrame_(size >= 32 ? edge_ : 0.0),
          grid_(size >= 48 ? 2 : (size >= 32 ? 1 : 0)),
          knobs_(size >= 24),
          glow_(size >= 32),
          traceHalfWidth_(std::max(4.0, 0.75 * pixel_)),
          gridHalfWidth_(std::max(1.2, 0.5 * pixel_)) {
        // Fewer periods at the small sizes, so that the trace stays a wave.
        trace_ = IconTrace(size <= 24 ? 2 : (size <= 48 ? 3 : 4));
    }

    std::optional<Rgb> At(double x, double y) const {
        if (!InRoundedRect(x, y, kBodyX0, kBodyY0, kBodyX1, kBodyY1, kBodyRadius)) {
            return std::nullopt;
        }
        if (!InRoundedRect(x, y, kBodyX0 + edge_, kBodyY0 + edge_, kBodyX1 - edge_, kBodyY1 - edge_,
                           kBodyRadius - edge_)) {
            return kIconEdge;
        }
        if (InRoundedRect(x, y, kScreenX0, kScreenY0, kScreenX1, kScreenY1, kScreenRadius)) {
            return Screen(x, y);
        }
        if (InRoundedRect(x, y, kScreenX0 - edge_, kScreenY0 - edge_, kScreenX1 + edge_,
                          kScreenY1 + edge_, kScreenRadius + edge_)) {
            return kIconEdge;
        }
        if (x >= kLampX0 && x <= kLampX1 && y >= kLampY0 && y <= kLampY1) {
            const bool field = x >= kLampX0 + lampFrame_ && x <= kLampX1 - lampFrame_ &&
                               y >= kLampY0 + lampFrame_ && y <= kLampY1 - lampFrame_;
            return field ? kTrace : Rgb{0, 0, 0};
        }
        if (knobs_) {
            for (double knobX : kKnobX) {
                if (InCircle(x, y, knobX, kKnobY, kKnobRadius)) {
                    if (!InCircle(x, y, knobX, kKnobY, kKnobRadius - edge_)) {
                        return kIconEdge;
                    }
                    // Lit from above: the face darkens toward its lower edge.
                    return Mix(kKnobFace, kKnobShade,
                               (y - (kKnobY - kKnobRadius)) / (2 * kKnobRadius));
                }
            }
        }
        return Mix(kBodyTop, kBodyBottom, (y - kBodyY0) / (kBodyY1 - kBodyY0));
    }

private:
    Rgb Screen(double x, double y) const {
        if (NearTrace(x, y, traceHalfWidth_)) {
            return kTrace;
        }
        if (glow_ && NearTrace(x, y, traceHalfWidth_ * 2.4)) {
            return kTraceGlow;
        }
        if (OnGraticule(x, y)) {
            return kGraticule;
        }
        const double dx = (x - kGridCentreX) / ((kScreenX1 - kScreenX0) / 2);
        const double dy = (y - kGridCentreY) / ((kScreenY1 - kScreenY0) / 2);
        return Mix(kScreenCentre, kScreenRim, (dx * dx + dy * dy) / 2);
    }

    bool OnGraticule(double x, double y) const {
        if (grid_ == 0) {
            return false;
        }
        auto onLine = [this](double v, double centre) {
            const double offset = v - centre;
            if (grid_ == 1) {
                return std::abs(offset) <= gridHalfWidth_;
            }
            const double nearest = std::round(offset / kGridStep) * kGridStep;
            return std::abs(offset - nearest) <= gridHalfWidth_;
        };
        return onLine(x, kGridCentreX) || onLine(y, kGridCentreY);
    }

    bool NearTrace(double x, double y, double halfWidth) const {
        const double limit = halfWidth * halfWidth;
        const auto count = static_cast<long>(trace_.size());
        const long first =
            std::max(0L, static_cast<long>((x - halfWidth - kTraceX0) / kTraceStep) - 1);
        const long last =
            std::min(count - 1, static_cast<long>((x + halfWidth - kTraceX0) / kTraceStep) + 1);
        for (long i = first; i < last; ++i) {
            const double ax = kTraceX0 + static_cast<double>(i) * kTraceStep;
            if (SegmentDistance2(x, y, ax, trace_[static_cast<std::size_t>(i)], ax + kTraceStep,
                                 trace_[static_cast<std::size_t>(i + 1)]) <= limit) {
                return true;
            }
        }
        return false;
    }

    double pixel_;      // units per pixel
    double edge_;       // width of outlines
    double lampFrame_;  // none at the small sizes, where it would hide the lamp
    int grid_;          // 0: no graticule, 1: centre lines, 2: every division
    bool knobs_;
    bool glow_;
    double traceHalfWidth_;
    double gridHalfWidth_;
    std::vector<double> trace_;  // y at kTraceX0 + i * kTraceStep
};

}  // namespace

bool LoadLetteringFont(QString& error) {
    const QString file = QString::fromLatin1(kLetteringFontFile);
    const int id = QFontDatabase::addApplicationFont(file);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    const QByteArray head = QRawFont(file, kLetteringPixelSize).fontTable("head");
    if (id < 0 || families.isEmpty() || head.isEmpty()) {
        error = QStringLiteral("cannot load the font file %1").arg(file);
        return false;
    }
    // The same family may also come from other files, told apart by a foundry suffix. Take the
    // name under which this very file is drawn: its 'head' table carries the file's checksum.
    const QString family = families.front();
    QStringList candidates{family};
    for (const QString& known : QFontDatabase::families()) {
        if (known.startsWith(family + QStringLiteral(" ["))) {
            candidates.append(known);
        }
    }
    for (const QString& candidate : candidates) {
        LetteringFamily() = candidate;
        if (QRawFont::fromFont(LetteringFont()).fontTable("head") == head) {
            return true;
        }
    }
    LetteringFamily().clear();
    error = QStringLiteral("the lettering would not be drawn with %1").arg(file);
    return false;
}

QImage DrawDiagram() {
    // Titles take rows 3 to 13: accents above the capitals from row 3, capitals from row 4,
    // descenders down to row 13.
    constexpr int kTitleBaselineRow = 11;
    QImage image(kDiagramWidth, kDiagramHeight, QImage::Format_RGB32);
    image.fill(kWhite);

    // The generator block; its upper part stays empty for the frequency and level controls.
    Frame(image, 1, 15, 150, 190, 2, kBlack);
    DrawTitle(image, QStringLiteral("Генератор звуковых частот"), 1, kTitleBaselineRow);
    // The device block; below the noise generator stays empty for the threshold control.
    Frame(image, 170, 15, 426, 217, 2, kBlack);
    DrawTitleCentred(image, QStringLiteral("Устройство"), 263, 323, kTitleBaselineRow);

    // Input from the generator into the device's input bus.
    HLine(image, 149, 190, 95);
    ArrowRight(image, 189, 95);
    // Input bus, its turns into the limiter (top) and the bypass box (bottom), and the taps.
    VLine(image, 190, 40, 149);
    HLine(image, 190, 204, 40);
    HLine(image, 190, 204, 149);
    for (int y : {62, 84, 106, 127}) {
        HLine(image, 190, 204, y);
        Dot(image, 190, y);
    }
    // Regulator outputs into the output bus.
    for (int y : {40, 62, 84, 106}) {
        HLine(image, 283, 405, y);
        Dot(image, 405, y);
    }
    // Compander: compressor, then expander, then the output bus.
    HLine(image, 283, 315, 128);
    HLine(image, 394, 405, 128);
    Dot(image, 405, 128);
    // Bypass, into the foot of the output bus.
    HLine(image, 283, 405, 150);
    VLine(image, 405, 39, 150);
    // Output: the limiter's line goes on to the picture's right edge.
    HLine(image, 405, kDiagramWidth - 1, 40);
    ArrowRight(image, kDiagramWidth - 1, 40);
    // Noise generator feed: into the bypass and between the compander's two halves.
    HLine(image, 296, 315, 172);
    Dot(image, 308, 172);
    VLine(image, 308, 151, 172);
    ArrowUp(image, 308, 151);
    VLine(image, 296, 129, 172);
    ArrowUp(image, 296, 129);

    const BoxStyle boxStyle{kBlack, kOrange, kBlack};
    for (const DiagramBox& box : kDiagramBoxes) {
        DrawBox(image, box.left, box.top, QString::fromUtf8(box.label), boxStyle);
    }
    SnapToPalette(image, {kWhite, kBlack, kOrange});
    return image;
}

QImage DrawButton(const QString& label, Look look) {
    BoxStyle style{};
    switch (look) {
        case Look::Lit:
            // A lamp that is on: a vivid yellow-green field, far brighter than anything else.
            style = {kBlack, qRgb(176, 255, 48), kBlack};
            break;
        case Look::Dim:
            // The diagram's orange, darkened and dulled: present but not chosen.
            style = {kBlack, qRgb(204, 170, 136), kBlack};
            break;
        case Look::Grey:
            // Disabled: grey on light grey, frame included.
            style = {qRgb(128, 128, 128), qRgb(212, 212, 212), qRgb(128, 128, 128)};
            break;
    }
    QImage image(kBoxWidth, kBoxHeight, QImage::Format_RGB32);
    DrawBox(image, 0, 0, label, style);
    std::vector<QRgb> palette{style.frame, style.field, style.lettering};
    SnapToPalette(image, palette);
    return image;
}

QString IconFileName(int size) {
    return QStringLiteral("vetrel_%1.png").arg(size);
}

QImage DrawIcon(int size) {
    if (size < 1 || size > 1024) {
        throw std::invalid_argument("an icon size out of 1 to 1024");
    }
    const IconScene scene(size);
    // Points per pixel side: many at the small sizes, where one point is a large share.
    const int points = std::clamp(1024 / size, 4, 16);
    const int perPixel = points * points;
    const double unitsPerPixel = kIconUnits / size;
    QImage image(size, size, QImage::Format_ARGB32);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int covered = 0;
            long r = 0, g = 0, b = 0;
            for (int sy = 0; sy < points; ++sy) {
                const double y = (py + (sy + 0.5) / points) * unitsPerPixel;
                for (int sx = 0; sx < points; ++sx) {
                    const double x = (px + (sx + 0.5) / points) * unitsPerPixel;
                    if (const std::optional<Rgb> c = scene.At(x, y)) {
                        ++covered;
                        r += c->r;
                        g += c->g;
                        b += c->b;
                    }
                }
            }
            if (covered == 0) {
                image.setPixel(px, py, qRgba(0, 0, 0, 0));
                continue;
            }
            // Colour is the mean over the covered points; alpha the covered share. Rounded
            // to nearest.
            auto mean = [covered](long sum) {
                return static_cast<int>((2 * sum + covered) / (2 * covered));
            };
            const int alpha = (2 * 255 * covered + perPixel) / (2 * perPixel);
            image.setPixel(px, py, qRgba(mean(r), mean(g), mean(b), alpha));
        }
    }
    // A fixed resolution, so that no screen's density is written into the file.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

namespace {

QString SvgColour(Rgb c) {
    return QStringLiteral("#%1%2%3")
        .arg(c.r, 2, 16, QLatin1Char('0'))
        .arg(c.g, 2, 16, QLatin1Char('0'))
        .arg(c.b, 2, 16, QLatin1Char('0'));
}

QString SvgNumber(double v) {
    return QString::number(v, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QString SvgRoundedRect(double x0, double y0, double x1, double y1, double radius,
                       const QString& fill) {
    return QStringLiteral(
               "  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" "
               "fill=\"%6\"/>\n")
        .arg(SvgNumber(x0), SvgNumber(y0), SvgNumber(x1 - x0), SvgNumber(y1 - y0),
             SvgNumber(radius), fill);
}

}  // namespace

QByteArray DrawIconSvg() {
    // The scene of the largest sizes (every detail), outlines 3 units wide, in the order the
    // sampled scene lets one shape cover another: body, knobs, lamp, screen, and on the screen
    // the graticule, the trace's glow and the trace.
    constexpr double edge = 3.0;
    constexpr double traceHalfWidth = 4.0;
    constexpr double gridHalfWidth = 1.2;
    constexpr double glowHalfWidth = traceHalfWidth * 2.4;
    QString svg;
    svg += QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n"
        "<!-- Vetrel's icon, drawn by vetrel-pictures; the PNG sizes are the same scene. -->\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n"
        "  <defs>\n");
    svg += QStringLiteral(
               "    <linearGradient id=\"body\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" "
               "y1=\"%1\" x2=\"0\" y2=\"%2\">\n"
               "      <stop offset=\"0\" stop-color=\"%3\"/>\n"
               "      <stop offset=\"1\" stop-color=\"%4\"/>\n"
               "    </linearGradient>\n")
               .arg(SvgNumber(kBodyY0), SvgNumber(kBodyY1), SvgColour(kBodyTop),
                    SvgColour(kBodyBottom));
    svg += QStringLiteral(
               "    <linearGradient id=\"knob\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" "
               "y1=\"%1\" x2=\"0\" y2=\"%2\">\n"
               "      <stop offset=\"0\" stop-color=\"%3\"/>\n"
               "      <stop offset=\"1\" stop-color=\"%4\"/>\n"
               "    </linearGradient>\n")
               .arg(SvgNumber(kKnobY - kKnobRadius), SvgNumber(kKnobY + kKnobRadius),
                    SvgColour(kKnobFace), SvgColour(kKnobShade));
    // The screen darkens toward its rim with the square of the distance from its centre,
    // measured across an ellipse that meets its sides: over the bounding box, a gradient whose
    // radius reaches the corners, its colour at offset o being that at squared distance o^2.
    svg +=
        QStringLiteral("    <radialGradient id=\"screen\" cx=\"0.5\" cy=\"0.5\" r=\"0.7071\">\n");
    for (int i = 0; i <= 8; ++i) {
        const double offset = i / 8.0;
        svg +=
            QStringLiteral("      <stop offset=\"%1\" stop-color=\"%2\"/>\n")
                .arg(SvgNumber(offset), SvgColour(Mix(kScreenCentre, kScreenRim, offset * offset)));
    }
    svg += QStringLiteral("    </radialGradient>\n");
    svg += QStringLiteral("    <clipPath id=\"screen-area\">\n  ");
    svg += SvgRoundedRect(kScreenX0, kScreenY0, kScreenX1, kScreenY1, kScreenRadius,
                          QStringLiteral("#000"));
    svg += QStringLiteral("    </clipPath>\n  </defs>\n");

    svg += SvgRoundedRect(kBodyX0, kBodyY0, kBodyX1, kBodyY1, kBodyRadius, SvgColour(kIconEdge));
    svg += SvgRoundedRect(kBodyX0 + edge, kBodyY0 + edge, kBodyX1 - edge, kBodyY1 - edge,
                          kBodyRadius - edge, QStringLiteral("url(#body)"));
    for (double knobX : kKnobX) {
        svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
                   .arg(SvgNumber(knobX), SvgNumber(kKnobY), SvgNumber(kKnobRadius),
                        SvgColour(kIconEdge));
        svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"url(#knob)\"/>\n")
                   .arg(SvgNumber(knobX), SvgNumber(kKnobY), SvgNumber(kKnobRadius - edge));
    }
    svg += SvgRoundedRect(kLampX0, kLampY0, kLampX1, kLampY1, 0, QStringLiteral("#000000"));
    svg += SvgRoundedRect(kLampX0 + edge, kLampY0 + edge, kLampX1 - edge, kLampY1 - edge, 0,
                          SvgColour(kTrace));
    svg += SvgRoundedRect(kScreenX0 - edge, kScreenY0 - edge, kScreenX1 + edge, kScreenY1 + edge,
                          kScreenRadius + edge, SvgColour(kIconEdge));
    svg += SvgRoundedRect(kScreenX0, kScreenY0, kScreenX1, kScreenY1, kScreenRadius,
                          QStringLiteral("url(#screen)"));

    svg += QStringLiteral("  <g clip-path=\"url(#screen-area)\" fill=\"none\">\n");
    QString grid;
    for (double x = kGridCentreX - std::floor((kGridCentreX - kScreenX0) / kGridStep) * kGridStep;
         x <= kScreenX1; x += kGridStep) {
        grid += QStringLiteral("M%1 %2V%3")
                    .arg(SvgNumber(x), SvgNumber(kScreenY0), SvgNumber(kScreenY1));
    }
    for (double y = kGridCentreY - std::floor((kGridCentreY - kScreenY0) / kGridStep) * kGridStep;
         y <= kScreenY1; y += kGridStep) {
        grid += QStringLiteral("M%1 %2H%3")
                    .arg(SvgNumber(kScreenX0), SvgNumber(y), SvgNumber(kScreenX1));
    }
    svg += QStringLiteral("    <path d=\"%1\" stroke=\"%2\" stroke-width=\"%3\"/>\n")
               .arg(grid, SvgColour(kGraticule), SvgNumber(2 * gridHalfWidth));
    QString points;
    const std::vector<double> trace = IconTrace(4);
    for (std::size_t i = 0; i < trace.size(); ++i) {
        points += QStringLiteral("%1%2,%3").arg(
            i == 0 ? QString() : QStringLiteral(" "),
            SvgNumber(kTraceX0 + static_cast<double>(i) * kTraceStep), SvgNumber(trace[i]));
    }
    for (const auto& [colour, halfWidth] :
         {std::pair{kTraceGlow, glowHalfWidth}, std::pair{kTrace, traceHalfWidth}}) {
        svg += QStringLiteral(
                   "    <polyline points=\"%1\" stroke=\"%2\" stroke-width=\"%3\" "
                   "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n")
                   .arg(points, SvgColour(colour), SvgNumber(2 * halfWidth));
    }
    svg += QStringLiteral("  </g>\n</svg>\n");
    return svg.toUtf8();
}

}  // namespace vetrel::pictures
