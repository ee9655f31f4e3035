// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "tests/platform/pixel_art.h"

namespace vetrel::platform {
namespace {

using test::Art;
using test::ExpectArt;
using test::Palette;

// The three colours must differ. kBack also means "untouched" in the helpers below: a pixel
// painted in exactly this colour would count as not painted.
constexpr TColor kBack = RGBColor(10, 20, 30);
constexpr TColor kPen = RGBColor(250, 240, 230);
constexpr TColor kBrush = RGBColor(48, 82, 54);
// A pixel in any colour other than these three appears as '?' in the art and so fails the
// comparison.
const Palette kColours = {{'.', kBack}, {'P', kPen}, {'g', kBrush}};

using Point = std::pair<int, int>;
using Points = std::set<Point>;

// Collects the pixels that differ from the background, whatever their colour. A test that cares
// about the colour has to check it separately.
Points LitPixels(const TBitmap& bitmap) {
    Points lit;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            if (bitmap.pixel(x, y) != kBack) {
                lit.insert({x, y});
            }
        }
    }
    return lit;
}

// Draws one line from `from` to `to` on `bitmap` in the pen colour; the dotted pen paints its
// gaps in the brush colour. The canvas is returned for its pen position.
TCanvas& DrawLine(TBitmap& bitmap, Point from, Point to, TPenStyle style = TPenStyle::psSolid) {
    TCanvas& canvas = bitmap.canvas();
    canvas.setPenColor(kPen);
    // A solid line leaves the canvas's pen style alone, so callers pass a newly made bitmap and
    // not one that has had a dotted pen.
    if (style == TPenStyle::psDot) {
        canvas.setBrushColor(kBrush);
        canvas.setPenStyle(style);
    }
    canvas.MoveTo(from.first, from.second);
    canvas.LineTo(to.first, to.second);
    return canvas;
}

void SaveIfFailed(const TBitmap& bitmap, const std::string& name) {
    // HasFailure looks at the whole running test, so after one failed case the pictures of the
    // later cases are saved too.
    if (::testing::Test::HasFailure()) {
        bitmap.image().save(QString::fromStdString(name + ".actual.png"), "PNG");
    }
}

// --- Lines: exact pixels, worked out by hand ------------------------------------------------

struct LineCase {
    const char* name;
    Point to;    // from (6, 6) on a 13 x 13 bitmap
    Points lit;  // never the end point
};

// Five steps with a minor delta of 2 round as 0, 0, 1, 1, 2 (no halves); four steps with minor
// deltas of 1, 2, 3 meet exact halves, which round toward the start: 0,0,0,1 / 0,0,1,1 / 0,1,1,2.
const LineCase kLineCases[] = {
    {"ShallowEastDown", {11, 8}, {{6, 6}, {7, 6}, {8, 7}, {9, 7}, {10, 8}}},
    {"SteepSouthRight", {8, 11}, {{6, 6}, {6, 7}, {7, 8}, {7, 9}, {8, 10}}},
    {"SteepSouthLeft", {4, 11}, {{6, 6}, {6, 7}, {5, 8}, {5, 9}, {4, 10}}},
    {"ShallowWestDown", {1, 8}, {{6, 6}, {5, 6}, {4, 7}, {3, 7}, {2, 8}}},
    {"ShallowWestUp", {1, 4}, {{6, 6}, {5, 6}, {4, 5}, {3, 5}, {2, 4}}},
    {"SteepNorthLeft", {4, 1}, {{6, 6}, {6, 5}, {5, 4}, {5, 3}, {4, 2}}},
    {"SteepNorthRight", {8, 1}, {{6, 6}, {6, 5}, {7, 4}, {7, 3}, {8, 2}}},
    {"ShallowEastUp", {11, 4}, {{6, 6}, {7, 6}, {8, 5}, {9, 5}, {10, 4}}},
    {"HalfStepsEast", {10, 8}, {{6, 6}, {7, 6}, {8, 7}, {9, 7}}},
    {"HalfStepsWest", {2, 4}, {{6, 6}, {5, 6}, {4, 5}, {3, 5}}},
    {"HalfStepsSouth", {7, 10}, {{6, 6}, {6, 7}, {6, 8}, {7, 9}}},
    {"HalfStepsNorth", {3, 2}, {{6, 6}, {5, 5}, {5, 4}, {4, 3}}},
    {"East", {10, 6}, {{6, 6}, {7, 6}, {8, 6}, {9, 6}}},
    {"West", {1, 6}, {{6, 6}, {5, 6}, {4, 6}, {3, 6}, {2, 6}}},
    {"South", {6, 12}, {{6, 6}, {6, 7}, {6, 8}, {6, 9}, {6, 10}, {6, 11}}},
    {"North", {6, 0}, {{6, 6}, {6, 5}, {6, 4}, {6, 3}, {6, 2}, {6, 1}}},
    {"DiagonalSouthEast", {10, 10}, {{6, 6}, {7, 7}, {8, 8}, {9, 9}}},
    {"DiagonalSouthWest", {2, 10}, {{6, 6}, {5, 7}, {4, 8}, {3, 9}}},
    {"DiagonalNorthWest", {2, 2}, {{6, 6}, {5, 5}, {4, 4}, {3, 3}}},
    {"DiagonalNorthEast", {10, 2}, {{6, 6}, {7, 5}, {8, 4}, {9, 3}}},
    {"ToItsOwnStart", {6, 6}, {}},
};

TEST(CanvasLine, LightsTheExpectedPixelsInEveryDirectionAndLeavesOutTheEndPoint) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap(13, 13, kBack);
        // The start is the centre of the bitmap with six pixels of room on each side, so no case
        // here is clipped.
        const TCanvas& canvas = DrawLine(bitmap, {6, 6}, c.to);
        EXPECT_EQ(LitPixels(bitmap), c.lit);
        // The set above compares positions only; this checks that those pixels have the pen's
        // colour and not just some other one.
        for (const Point& p : c.lit) {
            EXPECT_EQ(bitmap.pixel(p.first, p.second), kPen);
        }
        // The pen rests on the end point although that pixel was left dark.
        EXPECT_EQ(canvas.penPos(), QPoint(c.to.first, c.to.second));
        SaveIfFailed(bitmap, std::string("line_") + c.name);
    }
}

TEST(CanvasLine, ChainsContinueFromEachEndPointWhichOnlyTheNextLineLights) {
    TBitmap bitmap(7, 6, kBack);
    TCanvas& canvas = bitmap.canvas();
    canvas.setPenColor(kPen);
    canvas.MoveTo(1, 1);
    canvas.LineTo(5, 1);
    // Starts at (5, 1), which the line before left out, and goes on to (5, 3). The corner (5, 4)
    // stays dark until the next line begins there.
    canvas.LineTo(5, 4);
    // Four steps left with three up meet an exact half at the second step and round it toward the
    // start: (5, 4), (4, 3), (3, 3), (2, 2).
    canvas.LineTo(1, 1);  // closes on the first line's start, already lit by that line
    canvas.MoveTo(0, 5);  // moving draws nothing
    canvas.LineTo(3, 5);
    EXPECT_EQ(canvas.penPos(), QPoint(3, 5));
    ExpectArt(bitmap.image(),
              {
                  ".......",
                  ".PPPPP.",
                  "..P..P.",
                  "...PPP.",
                  ".....P.",
                  "PPP....",
              },
              kColours, "line_chain");
}

// --- Dotted pen ------------------------------------------------------------------------------

struct DotCase {
    const char* name;
    Point from;
    Point to;
    Art expected;  // P = pen, g = gap in the brush colour, . = untouched
};

// The pattern follows the step number, not the column. A line from x = -3 reaches column 0 at step
// 3, which is odd, so the visible part begins with a gap. From INT_MIN, column 0 is step 2^31,
// which is even and gets the pen. Leftward lines count from their right end. The steep line is at
// (1, 0), (2, 1) and (2, 2) in steps 1, 2 and 3.
const DotCase kDotCases[] = {
    {"Rightward", {1, 1}, {10, 1}, {"............", ".PgPgPgPgP..", "............"}},
    {"LeftwardStartsAtItsOwnStart",
     {10, 1},
     {1, 1},
     {"............", "..PgPgPgPgP.", "............"}},
    {"CountedFromAClippedStart", {-3, 1}, {6, 1}, {"............", "gPgPgP......", "............"}},
    {"Downward", {11, 0}, {11, 3}, {"...........P", "...........g", "...........P"}},
    {"Steep", {1, -1}, {4, 5}, {".g..........", "..P.........", "..g........."}},
    {"FromNearTheLowerLimit",
     {INT_MIN, 2},
     {INT_MAX, 2},
     {"............", "............", "PgPgPgPgPgPg"}},
};

TEST(CanvasDottedPen, LightsEveryOtherPixelFromTheLineStartAndPaintsTheGapsInTheBrushColour) {
    for (const DotCase& c : kDotCases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap(12, 3, kBack);
        // Each case gets a new bitmap, so the dots as drawn can't mix with those of the case
        // before.
        DrawLine(bitmap, c.from, c.to, TPenStyle::psDot);
        ExpectArt(bitmap.image(), c.expected, kColours, std::string("dots_") + c.name);
    }
}

TEST(CanvasDottedPen, GapsTakeTheBrushColourOfTheMomentAndSolidIsUnbroken) {
    constexpr TColor kOtherBrush = RGBColor(1, 2, 3);
    TBitmap bitmap(6, 3, kBack);
    TCanvas& canvas = bitmap.canvas();
    canvas.setPenColor(kPen);
    canvas.setPenStyle(TPenStyle::psDot);
    // Set after the pen style, to show that choosing the dotted pen does not fix the gap colour.
    canvas.setBrushColor(kBrush);
    canvas.MoveTo(0, 0);
    canvas.LineTo(6, 0);
    // Only the next line takes the new colour; the gaps already painted in row 0 keep theirs.
    canvas.setBrushColor(kOtherBrush);
    canvas.MoveTo(0, 1);
    canvas.LineTo(6, 1);
    // With the solid pen the brush colour plays no part, although it is still set.
    canvas.setPenStyle(TPenStyle::psSolid);
    canvas.MoveTo(0, 2);
    canvas.LineTo(6, 2);
    // The second brush colour gets a letter of its own; with the shared palette it would show as
    // '?'.
    ExpectArt(bitmap.image(), {"PgPgPg", "PoPoPo", "PPPPPP"},
              {{'.', kBack}, {'P', kPen}, {'g', kBrush}, {'o', kOtherBrush}}, "dots_brush");
}

// --- Clipping -------------------------------------------------------------------------------

struct HugeCase {
    const char* name;
    Point from;
    Point to;
    Art expected;  // on a 10 x 4 bitmap
};

// Worked out by hand. From INT_MIN to INT_MAX is 2^32 - 1 steps: with a minor delta of 1 the line
// steps down after exactly 2^31 steps, at x = 0.
const HugeCase kHugeCases[] = {
    {"HorizontalAcrossTheWholeRange",
     {INT_MIN, 1},
     {INT_MAX, 1},
     {"..........", "PPPPPPPPPP", "..........", ".........."}},
    {"StepsDownExactlyAtColumnZero",
     {INT_MIN, 2},
     {INT_MAX, 3},
     {"..........", "..........", "..........", "PPPPPPPPPP"}},
    {"ComingBackStepsUpLeftOfColumnZero",
     {INT_MAX, 3},
     {INT_MIN, 2},
     {"..........", "..........", "..........", "PPPPPPPPPP"}},
    {"DiagonalCornerToCorner",
     {INT_MIN, INT_MIN},
     {INT_MAX, INT_MAX},
     {"P.........", ".P........", "..P.......", "...P......"}},
    {"VerticalFromTheTop",
     {9, INT_MAX},
     {9, INT_MIN},
     {".........P", ".........P", ".........P", ".........P"}},
    {"PassesOutsideOnly",
     {-2000000000, -1},
     {2000000000, -1},
     {"..........", "..........", "..........", ".........."}},
};

// The way back in these cases is not the mirror of the way there. Starting at INT_MAX, the minor
// step again comes after 2^31 steps, but that is now x = -1. So columns 0 to 9 still lie on y = 3
// in both directions. The differences between such ends do not fit a 32-bit int.
TEST(CanvasClipping, LinesWithEndsNearThe32BitLimitsLightExactlyTheirPixelsInside) {
    for (const HugeCase& c : kHugeCases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap(10, 4, kBack);
        const TCanvas& canvas = DrawLine(bitmap, c.from, c.to);
        ExpectArt(bitmap.image(), c.expected, kColours, std::string("huge_") + c.name);
        // Clipping affects the pixels only: the pen goes to the end as given, however far outside
        // it lies.
        EXPECT_EQ(canvas.penPos(), QPoint(c.to.first, c.to.second));
    }
}

// The pixels of the unclipped line inside a w x h window, each with its step number's parity,
// by Bresenham's stepping with its error term, visiting every one of the line's pixels.
std::map<Point, bool> SteppedLine(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                  std::int64_t y1, int w, int h) {
    std::map<Point, bool> pixels;
    // The differences are taken in 64 bits, where ends anywhere in the int range cannot overflow.
    std::int64_t dx = x1 - x0;
    std::int64_t dy = y1 - y0;
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    // Equal deltas count as x-major. That choice changes no pixel, because a diagonal moves on
    // both axes at each step.
    const bool xMajor = dx >= dy;
    const std::int64_t n = xMajor ? dx : dy;
    const std::int64_t m = xMajor ? dy : dx;
    std::int64_t x = x0;
    std::int64_t y = y0;
    // With n = 4 and m = 1, d starts at -2 and becomes 0 and then 2, so the first minor move comes
    // after the third pixel: offsets 0, 0, 0, 1. The value 0 is the exact half at step 2, and it
    // does not move.
    std::int64_t d = 2 * m - n;  // stepping on the minor axis only past the half: halves stay
    // Ends before step n, which leaves out the end point. A line to its own start has n = 0 and
    // gives an empty map.
    for (std::int64_t i = 0; i < n; ++i) {
        // Pixels outside are walked through but not recorded, so the parity inside is still
        // counted from the true start.
        if (x >= 0 && x < w && y >= 0 && y < h) {
            pixels[{int(x), int(y)}] = (i % 2) == 0;
        }
        // Decides the minor position of the next pixel, so it has to come after the current one is
        // recorded.
        if (d > 0) {
            (xMajor ? y : x) += xMajor ? sy : sx;
            d -= 2 * n;
        }
        d += 2 * m;
        (xMajor ? x : y) += xMajor ? sx : sy;
    }
    return pixels;
}

// The same pixels computed from the line's equation for each column (or row) of the window only,
// in 128-bit arithmetic, for lines too long to step through in a test.
std::map<Point, bool> EquationLine(std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                   std::int64_t y1, int w, int h) {
    // 2 * i * m can come near 2^65 for lines across the whole int range, too much for 64 bits.
    // __int128 is a compiler extension, and __extension__ keeps pedantic warnings quiet about it.
    __extension__ using Wide = __int128;
    std::map<Point, bool> pixels;
    const std::int64_t dx = x1 - x0;
    const std::int64_t dy = y1 - y0;
    const std::int64_t adx = dx < 0 ? -dx : dx;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    const Wide n = xMajor ? adx : ady;
    const Wide m = xMajor ? ady : adx;
    // A zero delta counts as positive. On the minor axis this does no harm, since the offset is
    // then 0 throughout; on the major axis it means that the line has no steps at all.
    const int majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t majorStart = xMajor ? x0 : y0;
    const std::int64_t minorStart = xMajor ? y0 : x0;
    // A line has at most one pixel for each position on its major axis, so going through the
    // window's columns, or its rows for a steep line, finds them all.
    for (int a = 0; a < (xMajor ? w : h); ++a) {
        // The number of steps from the start to this column or row, negative if it lies behind the
        // start. For a line going left from x = 10, column 7 is step 3.
        const Wide i = Wide(a - majorStart) * majorSign;
        // Also guards the division below: with n = 0 each i is either negative or at least n, so
        // the loop goes on before dividing by zero.
        if (i < 0 || i >= n) {
            continue;
        }
        // Nearest to i * m / n, an exact half toward the start.
        const Wide offset = (2 * i * m + n - 1) / (2 * n);
        // For n = 4 and m = 1, step 2 is an exact half and gives (4 + 3) / 8 = 0, while step 3
        // gives (6 + 3) / 8 = 1. The offset is a distance without sign, so lines going up or left
        // also round toward their start.
        const Wide b = Wide(minorStart) + minorSign * offset;
        // Compared in the wide type; b is narrowed to int only once it is known to lie in the
        // window.
        if (b >= 0 && b < (xMajor ? h : w)) {
            // Turns major and minor positions back into x and y.
            const Point p = xMajor ? Point{a, int(b)} : Point{int(b), a};
            pixels[p] = (i % 2) == 0;
        }
    }
    return pixels;
}

// Reads a bitmap back in the form that SteppedLine and EquationLine return: true for the pen
// colour, standing for even steps, and false for any other painted colour, standing for the gaps.
std::map<Point, bool> DrawnLine(const TBitmap& bitmap) {
    std::map<Point, bool> pixels;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            if (bitmap.pixel(x, y) != kBack) {
                pixels[{x, y}] = bitmap.pixel(x, y) == kPen;
            }
        }
    }
    return pixels;
}

// The dotted pen lets one comparison check two things: which pixels are painted, and whether the
// steps skipped by clipping were counted.
std::map<Point, bool> DrawDotted(int w, int h, int x0, int y0, int x1, int y1) {
    TBitmap bitmap(w, h, kBack);
    DrawLine(bitmap, {x0, y0}, {x1, y1}, TPenStyle::psDot);
    return DrawnLine(bitmap);
}

TEST(CanvasClipping, EveryLineBetweenPointsAroundASmallBitmapMatchesItsSteppedPixels) {
    // Every pair of points within three pixels around a 5 x 4 bitmap: lines entering and leaving
    // through each edge and corner, in every direction.
    for (int x0 = -3; x0 < 8; ++x0) {
        // 11 columns by 10 rows make 110 points and 12100 ordered pairs, so each line is also
        // drawn backwards. A point paired with itself must give two empty maps.
        for (int y0 = -3; y0 < 7; ++y0) {
            for (int x1 = -3; x1 < 8; ++x1) {
                for (int y1 = -3; y1 < 7; ++y1) {
                    // Stops at the first wrong line instead of reporting possibly thousands.
                    ASSERT_EQ(DrawDotted(5, 4, x0, y0, x1, y1), SteppedLine(x0, y0, x1, y1, 5, 4))
                        << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
                }
            }
        }
    }
}

TEST(CanvasClipping, ClippedLinesMatchTheSameLinesSteppedUnclipped) {
    // Ends up to 200000 pixels outside a 23 x 17 bitmap, and near it, in all directions.
    std::mt19937 random(20240521);
    // Takes the generator's numbers modulo a size because the standard fixes the sequence of
    // mt19937 but not the results of its distributions. The same lines are thus drawn with any
    // standard library.
    auto coordinate = [&](int size) {
        switch (random() % 3) {
            case 0:
                // From 4 before the bitmap to 3 past its last pixel: -4 to 26 for size 23. The
                // conversion to int comes before the subtraction, as an unsigned result would wrap
                // instead of going negative.
                return int(random() % (size + 8)) - 4;
            case 1:
                return int(random() % 200) - 100;
            default:
                // -200000 to 200000, both included: long enough to skip many steps in clipping,
                // short enough to step through here.
                return int(random() % 400001) - 200000;
        }
    };
    for (int k = 0; k < 400; ++k) {
        // Each coordinate has its own statement, since the order in which function arguments are
        // evaluated is not fixed and the lines would then depend on the compiler.
        const int x0 = coordinate(23);
        const int y0 = coordinate(17);
        const int x1 = coordinate(23);
        const int y1 = coordinate(17);
        SCOPED_TRACE(testing::Message()
                     << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")");
        const auto stepped = SteppedLine(x0, y0, x1, y1, 23, 17);
        ASSERT_EQ(DrawDotted(23, 17, x0, y0, x1, y1), stepped);
        // The equation used below for the longest lines agrees with the stepping.
        ASSERT_EQ(EquationLine(x0, y0, x1, y1, 23, 17), stepped);
    }
}

TEST(CanvasClipping, LinesBillionsOfPixelsLongMatchTheirEquationInside) {
    struct Far {
        const char* name;
        int x0, y0, x1, y1;
    };
    // FromInsideOut and FromOutsideIn join the same two points, but their pixels need not agree:
    // dots are counted, halves rounded and the end point left out from the other side. In
    // NearlyDiagonal the minor delta is only two less than the major one.
    const Far cases[] = {
        {"FarLeftToFarRight", -2000000000, -7, INT_MAX, 40},
        {"SteepThroughFromAbove", 13, -2000000000, 27, 2000000000},
        {"CornerToCorner", INT_MIN + 30, INT_MAX, INT_MAX, INT_MIN + 30},
        {"FromInsideOut", 20, 15, -2000000000, 1999999999},
        {"FromOutsideIn", -2000000000, 1999999999, 20, 15},
        {"NearlyFlat", -1999999999, 29, 2000000000, -1},
        {"NearlyUpright", 40, INT_MIN, -1, INT_MAX},
        {"NearlyDiagonal", INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1},
    };
    for (const Far& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expected = EquationLine(c.x0, c.y0, c.x1, c.y1, 40, 30);
        // Two empty maps would be equal, so a line that misses the bitmap would prove nothing.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(DrawDotted(40, 30, c.x0, c.y0, c.x1, c.y1), expected);
    }
}

// --- FillRect --------------------------------------------------------------------------------

TEST(CanvasFillRect, FillsTheHalfOpenRectangleWithTheBrushCutAtTheEdges) {
    struct Fill {
        const char* name;
        // `right` and `bottom` are the first column and row not filled: 1 to 4 covers columns 1, 2
        // and 3.
        int left, top, right, bottom;
        Art expected;
    };
    // From INT_MIN to INT_MAX the width is 2^32 - 1, which does not fit an int, so the rectangle
    // has to be cut without measuring it in one. RightOfTheBitmap begins at the first column
    // outside. Inverted corners fill nothing; they are not swapped.
    const Fill cases[] = {
        {"Inside", 1, 1, 4, 3, {"......", ".ggg..", ".ggg..", "......"}},
        {"OverTheTopLeft", -5, -5, 3, 2, {"ggg...", "ggg...", "......", "......"}},
        {"OverTheBottomRight", 4, 2, 99, 99, {"......", "......", "....gg", "....gg"}},
        {"EverythingAtTheLimits",
         INT_MIN,
         INT_MIN,
         INT_MAX,
         INT_MAX,
         {"gggggg", "gggggg", "gggggg", "gggggg"}},
        {"RightOfTheBitmap", 6, 0, 10, 4, {"......", "......", "......", "......"}},
        {"NoWidth", 3, 1, 3, 3, {"......", "......", "......", "......"}},
        {"Inverted", 4, 3, 1, 1, {"......", "......", "......", "......"}},
    };
    for (const Fill& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap(6, 4, kBack);
        TCanvas& canvas = bitmap.canvas();
        canvas.setBrushColor(kBrush);
        // The pen differs from the brush, so a fill or an outline in the pen's colour would show
        // as 'P'.
        canvas.setPenColor(kPen);
        canvas.FillRect(c.left, c.top, c.right, c.bottom);
        ExpectArt(bitmap.image(), c.expected, kColours, std::string("fill_") + c.name);
    }
}

// --- Draw ------------------------------------------------------------------------------------

TEST(CanvasDraw, CopiesABitmapCutAtTheEdgesAndLeavesTheRestUnchanged) {
    const Palette colours = {{'.', kBack},
                             {'a', RGBColor(255, 0, 0)},
                             {'b', RGBColor(0, 255, 0)},
                             {'c', RGBColor(0, 0, 255)},
                             {'d', RGBColor(255, 204, 153)}};
    // The letters shift from one row to the next, so a copy that starts at the wrong column or row
    // gives a different picture.
    const TBitmap picture = test::BitmapFromArt({"abc", "dab"}, colours);
    struct DrawCase {
        const char* name;
        int x, y;
        Art expected;
    };
    // At (-1, 2) the picture's first column falls off the left and its second row off the bottom,
    // which leaves "bc" in the last row. At INT_MAX even adding the picture's width of 3 goes
    // beyond an int.
    const DrawCase cases[] = {
        {"AtTheOrigin", 0, 0, {"abc.", "dab.", "...."}},
        {"CutLeftAndBottom", -1, 2, {"....", "....", "bc.."}},
        {"CutRight", 2, 1, {"....", "..ab", "..da"}},
        {"FarOutside", INT_MAX, INT_MIN, {"....", "....", "...."}},
        {"FarOutsideTheOtherWay", INT_MIN, INT_MAX, {"....", "....", "...."}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap target(4, 3, kBack);
        target.canvas().Draw(c.x, c.y, picture);
        ExpectArt(target.image(), c.expected, colours, std::string("draw_") + c.name);
    }

    // A larger picture is cut to the target; an empty one changes nothing.
    const TBitmap large = test::BitmapFromArt({"abcda", "bcdab", "cdabc", "dabcd"}, colours);
    TBitmap target(3, 2, kBack);
    target.canvas().Draw(0, 0, large);
    ExpectArt(target.image(), {"abc", "bcd"}, colours, "draw_large");
    // The target keeps what the large picture left there: an empty source neither clears nor
    // resizes it.
    target.canvas().Draw(0, 0, TBitmap());
    ExpectArt(target.image(), {"abc", "bcd"}, colours, "draw_empty");

    // Drawn onto itself, the picture is read as it was before the copy.
    TBitmap self = test::BitmapFromArt({"abc"}, colours);
    // 'a' stays at column 0, and the old 'a' and 'b' move to columns 1 and 2. Copying in place
    // from left to right would read the pixel just written and give "aaa".
    self.canvas().Draw(1, 0, self);
    ExpectArt(self.image(), {"aab"}, colours, "draw_self");
}

TEST(Canvas, ReportsEachPaintingOperationAndNothingElse) {
    TBitmap bitmap(4, 4, kBack);
    TCanvas& canvas = bitmap.canvas();
    int changes = 0;
    // Counts calls, not pixels: the diagonal below lights three pixels and still counts once.
    canvas.setOnChange([&] { ++changes; });
    canvas.MoveTo(0, 0);
    canvas.LineTo(3, 3);
    canvas.FillRect(0, 0, 2, 2);
    canvas.Draw(1, 1, TBitmap(1, 1, kPen));
    // One each for the line, the fill and the drawn bitmap; MoveTo adds nothing.
    EXPECT_EQ(changes, 3);
    canvas.LineTo(3, 3);  // no length
    canvas.MoveTo(-9, -9);
    canvas.LineTo(-9, 9);         // outside
    // Starts at column and row 5 of a 4 x 4 bitmap. An operation that changes no pixel must not be
    // reported, even though it was called properly.
    canvas.FillRect(5, 5, 9, 9);  // outside
    EXPECT_EQ(changes, 3);
}

TEST(Canvas, AnEmptyBitmapTakesEveryOperationAndOnlyMovesThePen) {
    TBitmap empty;
    TCanvas& canvas = empty.canvas();
    // The widest possible rectangle and, below, the longest diagonal: cutting them to a bitmap
    // without pixels must leave nothing to paint.
    canvas.FillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    canvas.MoveTo(INT_MIN, INT_MIN);
    canvas.LineTo(INT_MAX, INT_MAX);
    canvas.Draw(0, 0, TBitmap(2, 2, kPen));
    // Painting does not make the bitmap grow, not even when a picture that has pixels is drawn on
    // it.
    EXPECT_TRUE(empty.isEmpty());
    // LineTo moves the pen even where there is nothing to draw on, and neither FillRect nor Draw
    // has moved it since.
    EXPECT_EQ(canvas.penPos(), QPoint(INT_MAX, INT_MAX));
}

}  // namespace
}  // namespace vetrel::platform
