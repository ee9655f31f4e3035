// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/number_text.h"

#include <QLocale>

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

#include "tests/support/qt_printers.h"
#include "tests/support/table_rows.h"

namespace vetrel::platform {
namespace {

using vetrel::testing::PrintTo;

struct NumberCase {
    const char* name;
    double value;
    const char* comma;  // under a decimal-comma locale
};

// Readout values are round(x * 100) / 100 (level) and round(x * 10000) / 10000 (voltage).
double Voltage(double v) {
    return std::nearbyint(v * 10000) / 10000;
}

const NumberCase kCases[] = {
    {"Zero", 0.0, "0"},
    {"NegativeZero", -0.0, "0"},
    {"LevelHalf", 2.5, "2,5"},
    {"LevelNegative", -24.75, "-24,75"},
    {"LevelNearSilence", -199.75, "-199,75"},
    {"LevelWhole", 40.0, "40"},
    {"LevelNegativeWhole", -5.0, "-5"},
    {"VoltageReference", 0.775, "0,775"},
    {"VoltageRounded", Voltage(1.546328), "1,5463"},
    {"VoltageAtForty", 77.5, "77,5"},
    {"VoltageCompressor", 1.0335, "1,0335"},
    {"VoltageNoise", 0.4358, "0,4358"},
    {"VoltageSmallest", 0.0001, "0,0001"},
    {"VoltageRoundsToZero", Voltage(0.0000087), "0"},
    {"FifteenDigitRounding", 0.1 + 0.2, "0,3"},
    {"ThirdCutAtFifteenDigits", 1.0 / 3.0, "0,333333333333333"},
    {"RoundsUpAtFifteenthDigit", 0.123456789012345678, "0,123456789012346"},
    {"NoThousandsSeparator", 20000.0, "20000"},
    {"LargeWithFraction", 123456.5, "123456,5"},
    {"FifteenIntegerDigits", 123456789012345.0, "123456789012345"},
    {"LowestFixed", 0.00001, "0,00001"},
    {"BelowFixedRange", 0.0000099, "9,9E-6"},
    {"NegativeTiny", -1e-7, "-1E-7"},
    {"AtFixedLimit", 1e15, "1E15"},
    {"RoundsUpToFixedLimit", 999999999999999.9, "1E15"},
    {"LargeExponent", 1.5e20, "1,5E20"},
    {"Infinity", std::numeric_limits<double>::infinity(), "INF"},
    {"NegativeInfinity", -std::numeric_limits<double>::infinity(), "-INF"},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), "NAN"},
};

class FloatToStrTest : public ::testing::TestWithParam<NumberCase> {
protected:
    void SetUp() override { saved_ = QLocale(); }
    void TearDown() override { QLocale::setDefault(saved_); }
    QLocale saved_;
};

TEST_P(FloatToStrTest, CommaLocale) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(FloatToStr(GetParam().value), QString::fromUtf8(GetParam().comma));
}

TEST_P(FloatToStrTest, PointLocale) {
    // English has ',' as its group separator: it must not appear either.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QString expected = QString::fromUtf8(GetParam().comma);
    expected.replace(QLatin1Char(','), QLatin1Char('.'));
    EXPECT_EQ(FloatToStr(GetParam().value), expected);
}

TEST_P(FloatToStrTest, GivenSeparator) {
    QString expected = QString::fromUtf8(GetParam().comma);
    expected.replace(QLatin1Char(','), QLatin1Char('#'));
    EXPECT_EQ(FloatToStr(GetParam().value, QLatin1Char('#')), expected);
}

INSTANTIATE_TEST_SUITE_P(Readouts, FloatToStrTest, ::testing::ValuesIn(kCases),
                         vetrel::testing::RowName());

TEST(FloatToStr, CLocaleUsesThePoint) {
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(FloatToStr(-24.75), QStringLiteral("-24.75"));
    QLocale::setDefault(saved);
}

#ifdef _WIN32
// The readouts follow the regional settings as the user changes them, without a restart; a
// locale the program chose itself (as vetrel-lab does) wins over them.
TEST(FloatToStr, FollowsTheWindowsRegionalDecimalSeparator) {
    wchar_t saved[8] = {};
    ASSERT_GT(::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, saved, 8), 0);
    const QLocale savedDefault;
    QLocale::setDefault(QLocale::system());
    struct Row {
        const wchar_t* separator;
        const char* expected;
    };
    for (const Row& row : {Row{L",", "1,0335"}, Row{L".", "1.0335"}, Row{L"::", "1::0335"}}) {
        SCOPED_TRACE(row.expected);
        ASSERT_TRUE(::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, row.separator));
        EXPECT_EQ(FloatToStr(1.0335), QString::fromLatin1(row.expected));
    }
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(FloatToStr(2.5), QStringLiteral("2,5"));
    ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved);
    QLocale::setDefault(savedDefault);
}
#endif

}  // namespace
}  // namespace vetrel::platform
