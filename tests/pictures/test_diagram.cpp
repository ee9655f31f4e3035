// SPDX-License-Identifier: GPL-3.0-or-later
// The block diagram as compiled into the program: its colours, its eleven boxes with their
// labels, every line, bus, arrowhead and junction dot of the element table, and the empty areas
// where the window's controls lie over it.
#include <QImage>
#include <QResource>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pictures/diagram.h"
#include "platform/bitmap_loader.h"
#include "tests/pictures/bmp_reading.h"
#include "tests/support/diagram_boxes.h"
#include "tests/support/table_rows.h"

namespace {

using vetrel::testing::PrintTo;

using namespace vetrel::pictures::testing_support;

constexpr int kWidth = 463;
constexpr int kHeight = 218;
constexpr int kBoxW = 80;
constexpr int kBoxH = 21;

class DiagramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { diagram_ = new QImage(CompiledDiagram()); }
    static void TearDownTestSuite() {
        delete diagram_;
        diagram_ = nullptr;
    }
    void TearDown() override {
        if (HasFailure() && !diagram_->isNull()) {
            SaveForInspection(*diagram_, QStringLiteral("diagram_actual"));
        }
    }
    static QRgb At(int x, int y) { return diagram_->pixel(x, y) | 0xFF000000u; }
    static const QImage& Diagram() { return *diagram_; }

private:
    static QImage* diagram_;
};

QImage* DiagramTest::diagram_ = nullptr;

TEST_F(DiagramTest, IsTheCommittedPictureAt463By218With24BitsPerPixel) {
    ASSERT_FALSE(Diagram().isNull()) << "resource :/pictures/diagram.bmp not linked in";
    ASSERT_EQ(Diagram().width(), kWidth);
    ASSERT_EQ(Diagram().height(), kHeight);
    QImage committed;
    ASSERT_TRUE(ParseBmp24(ReadCommittedFile(QStringLiteral("diagram.bmp")), committed));
    ASSERT_EQ(committed.size(), Diagram().size());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(At(x, y), committed.pixel(x, y)) << "at " << x << ", " << y;
        }
    }
}

// Stored uncompressed and handed over where the resource holds it: nothing inflated or copied
// at start-up.
TEST_F(DiagramTest, IsCompiledInUncompressedAndReadInPlace) {
    const QByteArray file = vetrel::pictures::DiagramFile();
    EXPECT_EQ(file, ReadCommittedFile(QStringLiteral("diagram.bmp")));
    const QResource resource(QStringLiteral(":/pictures/diagram.bmp"));
    ASSERT_TRUE(resource.isValid());
    EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression);
    EXPECT_EQ(static_cast<const void*>(file.constData()),
              static_cast<const void*>(resource.data()));
}

// Decoded as the window does, reading it once: the same picture, and the bytes, whose pages may
// have been given back, are still the committed file when read again.
TEST_F(DiagramTest, ReadOnceLeavesTheCompiledInFileIntact) {
    const QImage decoded = vetrel::platform::DecodeCompiledBitmap(vetrel::pictures::DiagramFile());
    EXPECT_TRUE(decoded == Diagram());
    EXPECT_EQ(vetrel::pictures::DiagramFile(), ReadCommittedFile(QStringLiteral("diagram.bmp")));
}

TEST_F(DiagramTest, UsesExactlyWhiteBlackAndOrange) {
    ASSERT_EQ(Diagram().size(), QSize(kWidth, kHeight));
    int white = 0, black = 0, orange = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const QRgb c = At(x, y);
            white += c == kWhite;
            black += c == kBlack;
            orange += c == kOrange;
            ASSERT_TRUE(c == kWhite || c == kBlack || c == kOrange)
                << "colour " << std::hex << c << " at " << std::dec << x << ", " << y;
        }
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(black, 0);
    EXPECT_GT(orange, 0);
    // The window's face shows wherever the picture is white, starting from its bottom-left pixel.
    EXPECT_EQ(At(0, kHeight - 1), kWhite);
}

struct BoxCase : vetrel::testing::DiagramBox {
    const char* name;
    int lines;
};

using namespace vetrel::testing;  // the boxes
const BoxCase kBoxes[] = {
    {kSineBox, "Sinus", 1},
    {kRadioPulseBox, "RadioPulse", 1},
    {kSignalOffBox, "SignalOff", 1},
    {kLimiterBox, "Limiter", 2},
    {kCompressorBox, "Compressor", 1},
    {kExpanderBox, "Expander", 1},
    {kPeakClipperBox, "PeakClipper", 1},
    {kCompanderCompressorBox, "CompanderCompressor", 1},
    {kDeviceOffBox, "DeviceOff", 1},
    {kCompanderExpanderBox, "CompanderExpander", 1},
    {kNoiseBox, "NoiseGenerator", 2},
};

class DiagramBoxTest : public DiagramTest, public ::testing::WithParamInterface<BoxCase> {};

// A one-pixel black frame around a 78 x 19 orange field, the label black inside the field,
// centred, in as many lines as the table gives, each line 8 to 10 pixels high.
TEST_P(DiagramBoxTest, FrameAroundAnOrangeFieldWithItsCentredLabel) {
    const BoxCase& box = GetParam();
    ASSERT_EQ(Diagram().size(), QSize(kWidth, kHeight));
    const int right = box.left + kBoxW - 1;
    const int bottom = box.top + kBoxH - 1;
    for (int x = box.left; x <= right; ++x) {
        ASSERT_EQ(At(x, box.top), kBlack) << "top edge at x " << x;
        ASSERT_EQ(At(x, bottom), kBlack) << "bottom edge at x " << x;
    }
    for (int y = box.top; y <= bottom; ++y) {
        ASSERT_EQ(At(box.left, y), kBlack) << "left edge at y " << y;
        ASSERT_EQ(At(right, y), kBlack) << "right edge at y " << y;
    }
    int orange = 0;
    std::vector<int> inkRows;
    int minX = kBoxW, maxX = -1;
    for (int y = 1; y <= kBoxH - 2; ++y) {
        bool rowHasInk = false;
        for (int x = 1; x <= kBoxW - 2; ++x) {
            const QRgb c = At(box.left + x, box.top + y);
            ASSERT_TRUE(c == kOrange || c == kBlack) << "field pixel " << x << ", " << y;
            orange += c == kOrange;
            if (c == kBlack) {
                rowHasInk = true;
            }
        }
        if (rowHasInk) {
            inkRows.push_back(y);
        }
    }
    // Mostly orange: lettering, not a filled field.
    EXPECT_GT(orange, 78 * 19 * 2 / 3);
    ASSERT_FALSE(inkRows.empty()) << "no label";

    // Lines are runs of rows with ink, separated by blank rows.
    struct Line {
        int top, bottom, minX, maxX;
    };
    std::vector<Line> lines;
    for (int y : inkRows) {
        if (lines.empty() || y != lines.back().bottom + 1) {
            lines.push_back({y, y, kBoxW, -1});
        }
        lines.back().bottom = y;
    }
    ASSERT_EQ(static_cast<int>(lines.size()), box.lines);
    for (Line& line : lines) {
        for (int y = line.top; y <= line.bottom; ++y) {
            for (int x = 1; x <= kBoxW - 2; ++x) {
                if (At(box.left + x, box.top + y) == kBlack) {
                    line.minX = std::min(line.minX, x);
                    line.maxX = std::max(line.maxX, x);
                }
            }
        }
        const int height = line.bottom - line.top + 1;
        EXPECT_GE(height, 8) << "line at rows " << line.top << ".." << line.bottom;
        EXPECT_LE(height, 10) << "line at rows " << line.top << ".." << line.bottom;
        const int leftMargin = line.minX - 1;
        const int rightMargin = (kBoxW - 2) - line.maxX;
        EXPECT_LE(std::abs(leftMargin - rightMargin), 1)
            << "not centred: margins " << leftMargin << " and " << rightMargin;
        minX = std::min(minX, line.minX);
        maxX = std::max(maxX, line.maxX);
    }
    const int topMargin = lines.front().top - 1;
    const int bottomMargin = (kBoxH - 2) - lines.back().bottom;
    EXPECT_LE(std::abs(topMargin - bottomMargin), 2)
        << "not centred: margins " << topMargin << " and " << bottomMargin;
}

INSTANTIATE_TEST_SUITE_P(Boxes, DiagramBoxTest, ::testing::ValuesIn(kBoxes),
                         vetrel::testing::RowName());

TEST_F(DiagramTest, OrangeOnlyInsideTheBoxes) {
    ASSERT_EQ(Diagram().size(), QSize(kWidth, kHeight));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (At(x, y) != kOrange) {
                continue;
            }
            const bool inField = std::any_of(std::begin(kBoxes), std::end(kBoxes), [&](auto& b) {
                return x > b.left && x < b.left + kBoxW - 1 && y > b.top && y < b.top + kBoxH - 1;
            });
            ASSERT_TRUE(inField) << "orange outside every box at " << x << ", " << y;
        }
    }
}

struct Probe {
    const char* name;
    int x;
    int y;
    QRgb colour;
};

constexpr QRgb B = kBlack;
constexpr QRgb W = kWhite;

const Probe kProbes[] = {
    // Generator block: two-pixel frame, outer edges x 1..150, y 15..190.
    {"GeneratorFrameTopOuter", 75, 15, B},
    {"GeneratorFrameTopInner", 75, 16, B},
    {"GeneratorFrameAboveTop", 75, 14, W},
    {"GeneratorFrameInsideTop", 75, 17, W},
    {"GeneratorFrameLeftOuter", 1, 100, B},
    {"GeneratorFrameLeftInner", 2, 100, B},
    {"GeneratorFrameLeftOfLeft", 0, 100, W},
    {"GeneratorFrameInsideLeft", 3, 100, W},
    {"GeneratorFrameRightInner", 149, 60, B},
    {"GeneratorFrameRightOuter", 150, 60, B},
    {"GeneratorFrameInsideRight", 148, 60, W},
    {"GeneratorFrameRightOfRight", 151, 60, W},
    {"GeneratorFrameBottomInner", 75, 189, B},
    {"GeneratorFrameBottomOuter", 75, 190, B},
    {"GeneratorFrameInsideBottom", 75, 188, W},
    {"GeneratorFrameBelowBottom", 75, 191, W},
    {"GeneratorFrameTopLeftCorner", 1, 15, B},
    {"GeneratorFrameBottomRightCorner", 150, 190, B},
    // Device block: two-pixel frame, outer edges x 170..426, y 15..217.
    {"DeviceFrameTopOuter", 300, 15, B},
    {"DeviceFrameTopInner", 300, 16, B},
    {"DeviceFrameAboveTop", 300, 14, W},
    {"DeviceFrameInsideTop", 300, 17, W},
    {"DeviceFrameLeftOuter", 170, 120, B},
    {"DeviceFrameLeftInner", 171, 120, B},
    {"DeviceFrameLeftOfLeft", 169, 120, W},
    {"DeviceFrameInsideLeft", 172, 120, W},
    {"DeviceFrameRightInner", 425, 120, B},
    {"DeviceFrameRightOuter", 426, 120, B},
    {"DeviceFrameInsideRight", 424, 120, W},
    {"DeviceFrameRightOfRight", 427, 120, W},
    {"DeviceFrameBottomInner", 300, 216, B},
    {"DeviceFrameBottomOuter", 300, 217, B},
    {"DeviceFrameInsideBottom", 300, 215, W},
    {"DeviceFrameBottomLeftCorner", 170, 217, B},
    {"DeviceFrameBottomRightCorner", 426, 217, B},
    // Input: y 95 from the generator frame (x 149) to the input bus (x 190), arrowhead before it.
    {"InputLineStart", 152, 95, B},
    {"InputLineMiddle", 170, 95, B},
    {"InputLineAbove", 160, 94, W},
    {"InputLineBelow", 160, 96, W},
    {"InputArrowTip", 189, 95, B},
    {"InputArrowMiddleUp", 188, 94, B},
    {"InputArrowMiddleDown", 188, 96, B},
    {"InputArrowBackTop", 187, 93, B},
    {"InputArrowBackBottom", 187, 97, B},
    {"InputArrowAboveBack", 187, 92, W},
    {"InputArrowBelowBack", 187, 98, W},
    {"InputArrowBehind", 186, 94, W},
    // Input bus: x 190 from y 40 to y 149.
    {"InputBusTop", 190, 40, B},
    {"InputBusAboveTop", 190, 39, W},
    {"InputBusBottom", 190, 149, B},
    {"InputBusBelowBottom", 190, 150, W},
    {"InputBusMiddle", 190, 70, B},
    {"InputBusLeftOfIt", 189, 70, W},
    {"InputBusRightOfIt", 191, 70, W},
    {"InputBusTurnIntoLimiter", 197, 40, B},
    {"InputBusTurnIntoLimiterAbove", 197, 39, W},
    {"InputBusTurnIntoLimiterBelow", 197, 41, W},
    {"InputBusTopIsACorner", 189, 41, W},
    {"InputBusTurnIntoDeviceOff", 197, 149, B},
    {"InputBusTurnIntoDeviceOffAbove", 197, 148, W},
    {"InputBusTurnIntoDeviceOffBelow", 197, 150, W},
    {"InputBusBottomIsACorner", 189, 148, W},
    // Taps from the input bus at y 62, 84, 106 and 127, each with a 3 x 3 dot on the bus.
    {"TapCompressor", 197, 62, B},
    {"TapCompressorAbove", 197, 61, W},
    {"TapCompressorDotTopLeft", 189, 61, B},
    {"TapCompressorDotBottomRight", 191, 63, B},
    {"TapCompressorDotBottomLeft", 189, 63, B},
    {"TapCompressorLeftOfDot", 188, 62, W},
    {"TapCompressorRightOfDotAbove", 192, 61, W},
    {"TapExpander", 197, 84, B},
    {"TapExpanderBelow", 197, 85, W},
    {"TapExpanderDotTopLeft", 189, 83, B},
    {"TapExpanderDotBottomRight", 191, 85, B},
    {"TapExpanderLeftOfDot", 188, 84, W},
    {"TapPeakClipper", 197, 106, B},
    {"TapPeakClipperAbove", 197, 105, W},
    {"TapPeakClipperDotTopRight", 191, 105, B},
    {"TapPeakClipperDotBottomLeft", 189, 107, B},
    {"TapPeakClipperLeftOfDot", 188, 106, W},
    {"TapCompander", 197, 127, B},
    {"TapCompanderNotAt128", 197, 128, W},
    {"TapCompanderAbove", 197, 126, W},
    {"TapCompanderDotTopLeft", 189, 126, B},
    {"TapCompanderDotBottomRight", 191, 128, B},
    {"TapCompanderLeftOfDot", 188, 127, W},
    // Regulator outputs from x 283 to the output bus at y 40, 62, 84, 106, dots on the bus.
    {"OutLimiter", 340, 40, B},
    {"OutLimiterAbove", 340, 39, W},
    {"OutLimiterBelow", 340, 41, W},
    {"OutLimiterLeaves", 284, 40, B},
    {"OutLimiterDotTopLeft", 404, 39, B},
    {"OutLimiterDotBottomRight", 406, 41, B},
    {"OutLimiterRightOfDotAbove", 407, 39, W},
    {"OutCompressor", 340, 62, B},
    {"OutCompressorLeaves", 284, 62, B},
    {"OutCompressorAbove", 340, 61, W},
    {"OutCompressorDotTopLeft", 404, 61, B},
    {"OutCompressorDotBottomRight", 406, 63, B},
    {"OutCompressorStopsAtBus", 407, 62, W},
    {"OutExpander", 340, 84, B},
    {"OutExpanderBelow", 340, 85, W},
    {"OutExpanderDotTopRight", 406, 83, B},
    {"OutExpanderDotBottomLeft", 404, 85, B},
    {"OutExpanderStopsAtBus", 407, 84, W},
    {"OutPeakClipper", 340, 106, B},
    {"OutPeakClipperAbove", 340, 105, W},
    {"OutPeakClipperDotTopLeft", 404, 105, B},
    {"OutPeakClipperDotBottomRight", 406, 107, B},
    {"OutPeakClipperStopsAtBus", 407, 106, W},
    // Compander: y 128 from the second compressor to the second expander, then to the bus.
    {"CompanderLink", 300, 128, B},
    {"CompanderLinkLeaves", 284, 128, B},
    {"CompanderLinkArrives", 314, 128, B},
    {"CompanderLinkAbove", 300, 127, W},
    {"CompanderLinkBelow", 300, 129, W},
    {"CompanderOut", 399, 128, B},
    {"CompanderOutAbove", 399, 127, W},
    {"CompanderOutDotTopLeft", 404, 127, B},
    {"CompanderOutDotBottomRight", 406, 129, B},
    {"CompanderOutStopsAtBus", 407, 128, W},
    // Bypass: y 150 from the device's off box to the foot of the output bus, no dot there.
    {"Bypass", 350, 150, B},
    {"BypassLeaves", 284, 150, B},
    {"BypassAbove", 350, 149, W},
    {"BypassBelow", 350, 151, W},
    {"BypassCorner", 405, 150, B},
    {"BypassCornerNoDotBelow", 404, 151, W},
    {"BypassCornerNoDotRight", 406, 149, W},
    {"BypassCornerNothingBeyond", 406, 150, W},
    // Output bus: x 405 from y 39 to y 150.
    {"OutputBusTop", 405, 39, B},
    {"OutputBusAboveTop", 405, 38, W},
    {"OutputBusMiddle", 405, 95, B},
    {"OutputBusLeftOfIt", 404, 95, W},
    {"OutputBusRightOfIt", 406, 95, W},
    {"OutputBusBottom", 405, 150, B},
    {"OutputBusBelowBottom", 405, 151, W},
    // Output: the limiter's line on through the device frame to the right edge, arrowhead there.
    {"OutputLine", 440, 40, B},
    {"OutputLineAbove", 440, 39, W},
    {"OutputLineBelow", 440, 41, W},
    {"OutputLineInsideFrame", 415, 40, B},
    {"OutputLineBeyondFrame", 428, 40, B},
    {"OutputArrowTip", 462, 40, B},
    {"OutputArrowMiddleUp", 461, 39, B},
    {"OutputArrowMiddleDown", 461, 41, B},
    {"OutputArrowBackTop", 460, 38, B},
    {"OutputArrowBackBottom", 460, 42, B},
    {"OutputArrowAboveBack", 460, 37, W},
    {"OutputArrowBelowBack", 460, 43, W},
    {"OutputArrowBehind", 459, 38, W},
    // Noise generator feed: y 172 from the box's left side to x 296, dot at x 308.
    {"NoiseBoxLeftSideMiddle", 315, 172, B},
    {"NoiseLine", 312, 172, B},
    {"NoiseLineWest", 300, 172, B},
    {"NoiseLineAbove", 300, 171, W},
    {"NoiseLineBelow", 300, 173, W},
    {"NoiseLineCorner", 296, 172, B},
    {"NoiseLineEndsAtCorner", 295, 172, W},
    {"NoiseLineCornerNothingBelow", 296, 173, W},
    {"NoiseDotTopLeft", 307, 171, B},
    {"NoiseDotTopRight", 309, 171, B},
    {"NoiseDotBottomLeft", 307, 173, B},
    {"NoiseDotBottomRight", 309, 173, B},
    {"NoiseDotLeftAbove", 306, 171, W},
    {"NoiseDotRightBelow", 310, 173, W},
    // From the dot up to the bypass, upward arrowhead just below it.
    {"NoiseToBypass", 308, 160, B},
    {"NoiseToBypassLeft", 307, 160, W},
    {"NoiseToBypassRight", 309, 160, W},
    {"NoiseToBypassArrowTip", 308, 151, B},
    {"NoiseToBypassArrowMiddleLeft", 307, 152, B},
    {"NoiseToBypassArrowMiddleRight", 309, 152, B},
    {"NoiseToBypassArrowBackLeft", 306, 153, B},
    {"NoiseToBypassArrowBackRight", 310, 153, B},
    {"NoiseToBypassArrowLeftOfBack", 305, 153, W},
    {"NoiseToBypassArrowRightOfBack", 311, 153, W},
    {"NoiseToBypassArrowBesideTip", 306, 152, W},
    {"NoiseToBypassArrowBelowBack", 306, 154, W},
    // From x 296 up to the compander's middle line, upward arrowhead just below it.
    {"NoiseToCompander", 296, 140, B},
    {"NoiseToCompanderLeft", 295, 140, W},
    {"NoiseToCompanderRight", 297, 140, W},
    {"NoiseToCompanderCrossesBypass", 296, 150, B},
    {"NoiseToCompanderLow", 296, 165, B},
    {"NoiseToCompanderArrowTip", 296, 129, B},
    {"NoiseToCompanderArrowMiddleLeft", 295, 130, B},
    {"NoiseToCompanderArrowMiddleRight", 297, 130, B},
    {"NoiseToCompanderArrowBackLeft", 294, 131, B},
    {"NoiseToCompanderArrowBackRight", 298, 131, B},
    {"NoiseToCompanderArrowLeftOfBack", 293, 131, W},
    {"NoiseToCompanderArrowRightOfBack", 299, 131, W},
    {"NoiseToCompanderArrowBesideTip", 294, 130, W},
    {"NoiseToCompanderArrowBelowBack", 294, 132, W},
};

class DiagramProbeTest : public DiagramTest, public ::testing::WithParamInterface<Probe> {};

TEST_P(DiagramProbeTest, PixelHasItsColour) {
    const Probe& probe = GetParam();
    ASSERT_EQ(Diagram().size(), QSize(kWidth, kHeight));
    EXPECT_EQ(At(probe.x, probe.y), probe.colour)
        << "at " << probe.x << ", " << probe.y << ": " << std::hex << At(probe.x, probe.y);
}

INSTANTIATE_TEST_SUITE_P(Elements, DiagramProbeTest, ::testing::ValuesIn(kProbes),
                         vetrel::testing::RowName());

// The generator's frequency and level controls and the device's threshold control lie over these.
TEST_F(DiagramTest, AreasUnderTheControlsAreEmpty) {
    ASSERT_EQ(Diagram().size(), QSize(kWidth, kHeight));
    struct Area {
        const char* name;
        int x0, y0, x1, y1;
    };
    const Area areas[] = {{"generator controls", 8, 38, 145, 105},
                          {"threshold control", 224, 190, 337, 213}};
    for (const Area& area : areas) {
        for (int y = area.y0; y <= area.y1; ++y) {
            for (int x = area.x0; x <= area.x1; ++x) {
                ASSERT_EQ(At(x, y), kWhite) << area.name << " at " << x << ", " << y;
            }
        }
    }
}

// Above the frames there is nothing but the two titles, each in its place.
TEST_F(DiagramTest, TitlesAboveTheBlocks) {
    ASSERT_EQ(Diagram().size(), QSize(kWidth, kHeight));
    int generatorInk = 0, deviceInk = 0, generatorMinX = kWidth;
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (At(x, y) != kBlack) {
                continue;
            }
            const bool inRows = y >= 3 && y <= 13;
            if (inRows && x >= 1 && x <= 150) {
                ++generatorInk;
                generatorMinX = std::min(generatorMinX, x);
            } else if (inRows && x >= 263 && x <= 323) {
                ++deviceInk;
            } else {
                ADD_FAILURE() << "ink outside the titles at " << x << ", " << y;
                return;
            }
        }
    }
    EXPECT_GT(generatorInk, 0);
    EXPECT_GT(deviceInk, 0);
    // "from the left edge"
    EXPECT_LE(generatorMinX, 2);
}

}  // namespace
