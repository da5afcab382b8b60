/*
 * Tests Num, which keeps integers and reals apart, and its formatting helpers: what tryParse reads
 * and refuses, long texts against std::strtod, NaN and infinities, kinds in equality and
 * arithmetic, and formatDouble and formatGrouped output.
 */
#include "common/num.h"
#include "common/num_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <limits>

namespace {

struct ParseCase {
    const char* text;
    std::optional<Num> expected;
};

TEST(NumTest, ReadsIntegersAndRealsInTheKindWritten)
{
    // Padding spaces, a plus sign and hex are read; a unit suffix, a comma decimal, a lone point,
    // an empty exponent or hex, "inf" and a space after the sign are refused.
    const ParseCase cases[] = {
        {"960", Num(960)},      {" -12 ", Num(-12)},
        {"+7", Num(7)},         {"0x1F", Num(31)},
        {"-0X10", Num(-16)},    {"960.0", Num(960.0)},
        {".5", Num(0.5)},       {"-2.5e3", Num(-2500.0)},
        {"1E-2", Num(0.01)},    {"99999999999999999999", Num(1e20)}, // too large for an integer: read as a real
        {"", std::nullopt},     {"  ", std::nullopt},
        {"abc", std::nullopt},  {"12px", std::nullopt},
        {"1,5", std::nullopt},  {".", std::nullopt},
        {"1e", std::nullopt},   {"0x", std::nullopt},
        {"0xZZ", std::nullopt}, {"inf", std::nullopt},
        {"- 1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Num::tryParse(c.text), c.expected) << c.text;
    }
}

// A number of thousands of digits reads as the library's reader reads the whole text, to the
// bit: ties, their breaking by a far digit, overflow, underflow and exponents past any range.
TEST(NumTest, ReadsLongNumbersAsTheirWholeText)
{
    // Two thousand zeros take each text far past the digits a double holds, so rounding right
    // needs every digit to be read.
    const std::string zeros(2000, '0');
    const std::string cases[] = {
        "1" + zeros,
        "0." + zeros + "1",
        "1." + zeros + "1",
        "9007199254740993" + zeros + "e-2000", // halfway between two doubles: to the even one
        "9007199254740993." + zeros + "1",     // just past halfway: up
        "1.00000000000000033306690738754696212708950042724609375" + zeros, // a tie of 54 digits: to the even one
        "-9007199254740993." + zeros + "1",
        "0." + zeros + "123e2003",
        "-" + zeros + "." + zeros,
        "1" + zeros + "e-99999999999999999999",
        "0." + zeros + "1e+99999999999999999999",
        "4.9406564584124654" + zeros + "e-324",  // the smallest subnormal
        "2.4703282292062327" + zeros + "1e-324", // just past half of it
        "1.7976931348623158" + zeros + "e308",
        "1.7976931348623159" + zeros + "e308", // past the largest double
    };
    for (const std::string& text : cases) {
        const auto read = Num::tryParse(text);
        ASSERT_TRUE(read) << text.substr(0, 40);
        ASSERT_FALSE(read->isInt()) << text.substr(0, 40);
        // Comparing bit patterns rather than doubles also tells -0.0 from 0.0, which the case of
        // zeros after a minus sign needs.
        const double expected = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read->toDouble()), std::bit_cast<std::uint64_t>(expected))
            << text.substr(0, 40) << ": " << read->toDouble() << " against " << expected;
    }
    // Leading zeros leave a short integer an integer, in hex too, and a stray character between
    // two runs of zeros refuses the whole text.
    EXPECT_EQ(Num::tryParse(zeros + "1"), Num(1)) << "leading zeros leave an integer";
    EXPECT_EQ(Num::tryParse("0x" + zeros + "1F"), Num(31));
    for (const char* between : {"x", "/", ":", " ", "\xc3\xa9"})
        EXPECT_EQ(Num::tryParse("1" + zeros + between + zeros), std::nullopt) << between;
}

TEST(NumTest, ReadsNaNAndInfinityAsReals)
{
    // NaN and Infinity are read in these spellings, unlike "inf", and always as reals.
    const auto nan = Num::tryParse("NaN");
    ASSERT_TRUE(nan);
    EXPECT_FALSE(nan->isInt());
    EXPECT_TRUE(std::isnan(nan->toDouble()));
    EXPECT_EQ(Num::tryParse("-Infinity")->toDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_FALSE(Num::tryParse("Infinity")->isFinite());
}

TEST(NumTest, IntegerAndRealOfTheSameValueDiffer)
{
    // Equality compares kind as well as value, and parseOrZero gives the integer zero for a
    // refused text.
    EXPECT_NE(Num(960), Num(960.0));
    EXPECT_EQ(Num::parseOrZero("nonsense"), Num(0));
}

TEST(NumTest, ArithmeticKeepsIntegersOnlyWhenBothAreIntegers)
{
    EXPECT_EQ(Num(100) - Num(1) * Num(100), Num(0));
    EXPECT_EQ(Num(100) - Num(1.0) * Num(100), Num(0.0));
    // 0.55 * 100 rounds to just above 55 in doubles, so the difference lands just below 45 and
    // stays a real.
    EXPECT_EQ(Num(100) - Num(0.55) * Num(100), Num(44.99999999999999));
    const Num big(std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE((big + Num(1)).isInt()); // overflow becomes a real instead of wrapping
}

TEST(NumFormatTest, WritesShortestRoundTripWithFractionOrExponent)
{
    // The shortest text that reads back to the same double, always with a point or an exponent;
    // these cases put the switch to exponent form between 0.000001 and 1e-7 and between 1e20 and
    // 1e21.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {0.5, "0.5"},
        {2.5, "2.5"},
        {-180.0, "-180.0"},
        {44.99999999999999, "44.99999999999999"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 72, "0.013888888888888888"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-10, "1.5e-10"},
        {123456.789, "123456.789"},
        {1e20, "100000000000000000000.0"},
        {1e21, "1e+21"},
        {-1.25e22, "-1.25e+22"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(formatDouble(value), text) << text;
    }
    EXPECT_EQ(formatDouble(std::nan("")), "NaN");
    EXPECT_EQ(formatDouble(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST(NumFormatTest, GroupsThousands)
{
    // Commas go every three digits from the right, with the minus sign before the first group.
    EXPECT_EQ(formatGrouped(0), "0");
    EXPECT_EQ(formatGrouped(999), "999");
    EXPECT_EQ(formatGrouped(1000), "1,000");
    EXPECT_EQ(formatGrouped(1234567), "1,234,567");
    EXPECT_EQ(formatGrouped(-1234), "-1,234");
}

} // namespace
