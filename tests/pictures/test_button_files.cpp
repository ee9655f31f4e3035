// SPDX-License-Identifier: GPL-3.0-or-later
// The seventeen button picture files: each a classic 80 x 21, 24-bit Windows bitmap that the
// platform's loader reads, carrying the label of the diagram box under its button, in a lit, a
// dim and (the noise generator only) a grey look that are plainly told apart.
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/errors.h"
#include "tests/pictures/bmp_reading.h"
#include "tests/support/diagram_boxes.h"

namespace {

using namespace vetrel::pictures::testing_support;

constexpr int kW = 80;
constexpr int kH = 21;

enum class Look { Lit, Dim, Grey };

struct ButtonCase {
    const char* file;
    const char* stem;
    Look look;
    std::vector<vetrel::testing::DiagramBox>
        boxes;  // the diagram boxes under the buttons that show this file
};

using namespace vetrel::testing;  // the boxes
const ButtonCase kButtons[] = {
    {"sinus_light.bmp", "sinus", Look::Lit, {kSineBox}},
    {"sinus_dark.bmp", "sinus", Look::Dim, {kSineBox}},
    {"radioimp_light.bmp", "radioimp", Look::Lit, {kRadioPulseBox}},
    {"radioimp_dark.bmp", "radioimp", Look::Dim, {kRadioPulseBox}},
    {"otkl_light.bmp", "otkl", Look::Lit, {kSignalOffBox, kDeviceOffBox}},
    {"otkl_dark.bmp", "otkl", Look::Dim, {kSignalOffBox, kDeviceOffBox}},
    {"ou_light.bmp", "ou", Look::Lit, {kLimiterBox}},
    {"ou_dark.bmp", "ou", Look::Dim, {kLimiterBox}},
    {"szhim_light.bmp", "szhim", Look::Lit, {kCompressorBox, kCompanderCompressorBox}},
    {"szhim_dark.bmp", "szhim", Look::Dim, {kCompressorBox, kCompanderCompressorBox}},
    {"rassh_light.bmp", "rassh", Look::Lit, {kExpanderBox, kCompanderExpanderBox}},
    {"rassh_dark.bmp", "rassh", Look::Dim, {kExpanderBox, kCompanderExpanderBox}},
    {"pikosr_light.bmp", "pikosr", Look::Lit, {kPeakClipperBox}},
    {"pikosr_dark.bmp", "pikosr", Look::Dim, {kPeakClipperBox}},
    {"genshum_light.bmp", "genshum", Look::Lit, {kNoiseBox}},
    {"genshum_dark.bmp", "genshum", Look::Dim, {kNoiseBox}},
    {"genshum_gray.bmp", "genshum", Look::Grey, {kNoiseBox}},
};

std::string CaseName(const ButtonCase& c) {
    std::string name = c.file;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

QImage LoadCommitted(const char* file) {
    QImage image;
    EXPECT_TRUE(ParseBmp24(ReadCommittedFile(QString::fromLatin1(file)), image)) << file;
    return image;
}

// The field's colour is the commonest colour inside the frame.
QRgb FieldColour(const QImage& picture) {
    std::map<QRgb, int> counts;
    for (int y = 1; y < kH - 1; ++y) {
        for (int x = 1; x < kW - 1; ++x) {
            ++counts[picture.pixel(x, y)];
        }
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
}

int Saturation(QRgb c) {
    return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
}

int Distance(QRgb a, QRgb b) {
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return static_cast<int>(std::sqrt(double(dr * dr + dg * dg + db * db)));
}

class ButtonFileTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonFileTest, IsAnEightyByTwentyOneWindowsBitmapTheLoaderReads) {
    const ButtonCase& button = GetParam();
    const QByteArray bytes = ReadCommittedFile(QString::fromLatin1(button.file));
    QImage parsed;
    ASSERT_TRUE(ParseBmp24(bytes, parsed)) << button.file;
    EXPECT_EQ(parsed.width(), kW);
    EXPECT_EQ(parsed.height(), kH);

    vetrel::platform::TBitmap bitmap;
    try {
        bitmap.LoadFromFile(QDir(PicturesDir()).filePath(QString::fromLatin1(button.file)));
    } catch (const vetrel::platform::PlatformError& e) {
        FAIL() << "the platform's loader refuses " << button.file << ": " << e.what();
    }
    ASSERT_EQ(bitmap.width(), kW);
    ASSERT_EQ(bitmap.height(), kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(bitmap.image().pixel(x, y) | 0xFF000000u, parsed.pixel(x, y))
                << "loader and file disagree at " << x << ", " << y;
        }
    }
}

// A frame of one colour around a field of another, and inside the field the very lettering of the
// diagram's box, so a painted button keeps its label where the box had it.
TEST_P(ButtonFileTest, ShowsTheLabelOfTheBoxUnderItsButton) {
    const ButtonCase& button = GetParam();
    const QImage picture = LoadCommitted(button.file);
    ASSERT_EQ(picture.size(), QSize(kW, kH));
    const QImage diagram = CompiledDiagram();
    ASSERT_FALSE(diagram.isNull());

    const QRgb frame = picture.pixel(0, 0);
    for (int x = 0; x < kW; ++x) {
        ASSERT_EQ(picture.pixel(x, 0), frame) << "top edge at " << x;
        ASSERT_EQ(picture.pixel(x, kH - 1), frame) << "bottom edge at " << x;
    }
    for (int y = 0; y < kH; ++y) {
        ASSERT_EQ(picture.pixel(0, y), frame) << "left edge at " << y;
        ASSERT_EQ(picture.pixel(kW - 1, y), frame) << "right edge at " << y;
    }
    const QRgb field = FieldColour(picture);
    EXPECT_NE(field, frame);

    for (const vetrel::testing::DiagramBox& box : button.boxes) {
        int ink = 0;
        for (int y = 1; y < kH - 1; ++y) {
            for (int x = 1; x < kW - 1; ++x) {
                const bool boxInk =
                    (diagram.pixel(box.left + x, box.top + y) | 0xFF000000u) == kBlack;
                const bool pictureInk = picture.pixel(x, y) != field;
                ink += pictureInk;
                ASSERT_EQ(pictureInk, boxInk)
                    << button.file << " against the box at " << box.left << ", " << box.top
                    << ": lettering differs at " << x << ", " << y;
            }
        }
        EXPECT_GT(ink, 0);
    }
    if (HasFailure()) {
        SaveForInspection(picture, QString::fromLatin1(button.file) + QStringLiteral("_actual"));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ButtonFileTest, ::testing::ValuesIn(kButtons),
                         [](const auto& info) { return CaseName(info.param); });

// Lit must read as chosen or running, dim as not chosen, grey as out of use: the fields differ
// plainly in colour and brightness, every lit picture shares one field colour and every dim one
// another, and the lettering stands out from its field.
TEST(ButtonLooks, LitDimAndGreyAreToldApartAtAGlance) {
    std::map<std::string, std::map<Look, QImage>> byStem;
    std::vector<QRgb> litFields, dimFields;
    for (const ButtonCase& button : kButtons) {
        const QImage picture = LoadCommitted(button.file);
        ASSERT_EQ(picture.size(), QSize(kW, kH)) << button.file;
        byStem[button.stem][button.look] = picture;
        const QRgb field = FieldColour(picture);
        if (button.look == Look::Lit) {
            litFields.push_back(field);
        } else if (button.look == Look::Dim) {
            dimFields.push_back(field);
        }
        // Lettering readable on its field: the darkest pixel inside the frame against the field.
        int darkest = 255;
        for (int y = 1; y < kH - 1; ++y) {
            for (int x = 1; x < kW - 1; ++x) {
                darkest = std::min(darkest, Luma(picture.pixel(x, y)));
            }
        }
        EXPECT_GE(Luma(field) - darkest, 70) << button.file << ": lettering too faint";
    }
    ASSERT_EQ(byStem.size(), 8u);
    for (auto& [stem, looks] : byStem) {
        ASSERT_TRUE(looks.count(Look::Lit) && looks.count(Look::Dim)) << stem;
        const QRgb lit = FieldColour(looks[Look::Lit]);
        const QRgb dim = FieldColour(looks[Look::Dim]);
        EXPECT_NE(looks[Look::Lit], looks[Look::Dim]) << stem;
        EXPECT_GE(Distance(lit, dim), 100) << stem;
        EXPECT_GE(Luma(lit) - Luma(dim), 25) << stem << ": lit not brighter than dim";
        EXPECT_GE(Saturation(lit), 150) << stem << ": lit not vivid";
        EXPECT_LT(Saturation(dim), Saturation(lit)) << stem;
        if (looks.count(Look::Grey)) {
            const QImage& greyPicture = looks[Look::Grey];
            const QRgb grey = FieldColour(greyPicture);
            EXPECT_EQ(Saturation(grey), 0) << "the grey field is not grey";
            EXPECT_GE(Distance(grey, lit), 100);
            EXPECT_GE(Distance(grey, dim), 40);
            EXPECT_NE(greyPicture, looks[Look::Lit]);
            EXPECT_NE(greyPicture, looks[Look::Dim]);
            // Out of use: the lettering is grey as well, not black.
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    const QRgb c = greyPicture.pixel(x, y);
                    EXPECT_EQ(Saturation(c), 0);
                    ASSERT_NE(c, kBlack) << "black in the grey look at " << x << ", " << y;
                }
            }
        }
    }
    ASSERT_FALSE(litFields.empty());
    ASSERT_FALSE(dimFields.empty());
    for (QRgb f : litFields) {
        EXPECT_EQ(f, litFields.front()) << "lit pictures do not share one field colour";
    }
    for (QRgb f : dimFields) {
        EXPECT_EQ(f, dimFields.front()) << "dim pictures do not share one field colour";
    }
}

}  // namespace
