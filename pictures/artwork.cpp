#include "pictures/artwork.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>
#include <QStringList>

#include <algorithm>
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

}  // namespace vetrel::pictures
