#include "common/num.h"
#include "common/num_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ParseCase {
    const char* text;
    std::optional<Num> expected;
};

TEST(NumTest, ReadsIntegersAndRealsInTheKindWritten)
{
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

TEST(NumTest, ReadsNaNAndInfinityAsReals)
{
    const auto nan = Num::tryParse("NaN");
    ASSERT_TRUE(nan);
    EXPECT_FALSE(nan->isInt());
    EXPECT_TRUE(std::isnan(nan->toDouble()));
    EXPECT_EQ(Num::tryParse("-Infinity")->toDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_FALSE(Num::tryParse("Infinity")->isFinite());
}

TEST(NumTest, IntegerAndRealOfTheSameValueDiffer)
{
    EXPECT_NE(Num(960), Num(960.0));
    EXPECT_EQ(Num::parseOrZero("nonsense"), Num(0));
}

TEST(NumTest, ArithmeticKeepsIntegersOnlyWhenBothAreIntegers)
{
    EXPECT_EQ(Num(100) - Num(1) * Num(100), Num(0));
    EXPECT_EQ(Num(100) - Num(1.0) * Num(100), Num(0.0));
    EXPECT_EQ(Num(100) - Num(0.55) * Num(100), Num(44.99999999999999));
    const Num big(std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE((big + Num(1)).isInt()); // overflow becomes a real instead of wrapping
}

TEST(NumFormatTest, WritesShortestRoundTripWithFractionOrExponent)
{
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
    EXPECT_EQ(formatGrouped(0), "0");
    EXPECT_EQ(formatGrouped(999), "999");
    EXPECT_EQ(formatGrouped(1000), "1,000");
    EXPECT_EQ(formatGrouped(1234567), "1,234,567");
    EXPECT_EQ(formatGrouped(-1234), "-1,234");
}

} // namespace
