// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/number_text.h"

#include "platform/number_digits.h"

#include <QLocale>

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <ostream>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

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

// The browser's runtime has no floating-point to_chars, so there the digits come from printf.
// Both must round every double alike, or the browser's readouts would differ from the desktop's.
// Compared over the readouts' own values, decimal halfway points and their neighbours (where a
// wrong rounding shows first), and random bit patterns over the whole range.
TEST(ScientificDigits, PrintfPathEqualsToChars) {
    std::mt19937_64 random(20240621);
    long compared = 0;
    long differing = 0;
    const auto compare = [&](double magnitude) {
        if (!std::isfinite(magnitude) || magnitude == 0.0) {
            return;
        }
        magnitude = std::fabs(magnitude);
        for (int precision : {15, 17}) {
            const Digits expected = ScientificDigitsByToChars(magnitude, precision);
            const Digits actual = ScientificDigitsByPrintf(magnitude, precision);
            ASSERT_EQ(expected.digits.size(), std::size_t(precision)) << magnitude;
            ++compared;
            if (actual.digits != expected.digits || actual.exponent != expected.exponent) {
                if (++differing <= 10) {
                    ADD_FAILURE() << "%.*e and to_chars differ for " << magnitude << " at "
                                  << precision << " digits: " << actual.digits << "e"
                                  << actual.exponent << " against " << expected.digits << "e"
                                  << expected.exponent;
                }
            }
        }
    };
    // Every level readout from -200 to 200 dB in hundredths, every voltage up to 100 V in
    // ten-thousandths, as the readouts round them.
    for (int k = -20000; k <= 20000; ++k) {
        compare(double(k) / 100);
    }
    for (int k = 1; k <= 1000000; ++k) {
        compare(double(k) / 10000);
    }
    // 15-digit decimals and the doubles around their halfway points.
    std::uniform_int_distribution<std::int64_t> mantissa(100000000000000, 999999999999999);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 200000; ++i) {
        const double half = (double(mantissa(random)) + 0.5) * std::pow(10.0, exponent(random));
        compare(half);
        compare(std::nextafter(half, 0.0));
        compare(std::nextafter(half, std::numeric_limits<double>::infinity()));
    }
    // Any finite double, subnormals included.
    for (int i = 0; i < 500000; ++i) {
        compare(std::bit_cast<double>(random()));
    }
    EXPECT_EQ(differing, 0) << "of " << compared;
    EXPECT_GT(compared, 3000000);
}

TEST(ScientificDigits, WholeDigitsAndExponent) {
    struct Row {
        double value;
        int precision;
        const char* digits;
        int exponent;
    };
    for (const Row& row :
         {Row{1.0335, 15, "103350000000000", 0}, Row{0.1 + 0.2, 17, "30000000000000004", -1},
          Row{999999999999999.9, 15, "100000000000000", 15},
          Row{5e-324, 15, "494065645841247", -324},
          Row{1.7976931348623157e308, 15, "179769313486232", 308}}) {
        SCOPED_TRACE(row.value);
        for (const Digits& d : {ScientificDigitsByToChars(row.value, row.precision),
                                ScientificDigitsByPrintf(row.value, row.precision)}) {
            EXPECT_EQ(d.digits, row.digits);
            EXPECT_EQ(d.exponent, row.exponent);
        }
    }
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
