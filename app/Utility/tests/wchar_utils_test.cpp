/*
 * Tests the conversions between QString and fixed UTF-16 and byte fields. Writing into a field
 * stops one unit short of its capacity and ends with a zero. Reading drops every zero unit or
 * byte. Unique information round-trips as dash-joined two-digit hex groups, and malformed groups
 * are rejected.
 */
#include "Utility/wchar_utils.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

namespace {

TEST(WcharUtilsTest, NativeTextHoldsTheUnitsAndATerminatingZero)
{
    const QString text = QStringLiteral("Zelvo \u00e9\u6295\U0001F600");
    auto buffer = toNativeWChar(text);
    EXPECT_EQ(std::u16string(buffer.get()), text.toStdU16String());
    // The buffer holds size() + 1 units, the last one being the terminator, also for an empty
    // string.
    EXPECT_EQ(buffer[static_cast<std::size_t>(text.size())], u'\0');
    EXPECT_EQ(toNativeWChar(QString())[0], u'\0');
}

TEST(WcharUtilsTest, FixedFieldKeepsCapacityLessOneUnitsAndAZero)
{
    struct Case {
        int length;
        int kept;
    };
    // With a capacity of 64, a 0-unit text keeps 0 and a 63-unit text fits exactly, while 64 and
    // 70 units are cut to 63; the zero lands at index kept.
    for (const Case& c : {Case{0, 0}, Case{63, 63}, Case{64, 63}, Case{70, 63}}) {
        // A 64-unit field followed by a guard unit that must stay untouched.
        std::array<char16_t, 65> memory{};
        // The guard past the span shows that nothing is written beyond the 64 units, even for an
        // overlong text.
        memory[64] = u'#';
        std::span<char16_t> field(memory.data(), 64);
        QString text;
        for (int i = 0; i < c.length; ++i)
            text.append(QChar(u'a' + i % 26));
        toArrayWChar(text, field);
        EXPECT_EQ(memory[static_cast<std::size_t>(c.kept)], u'\0') << c.length;
        EXPECT_EQ(memory[64], u'#') << c.length;
        EXPECT_EQ(convertArrayWChartoString(field), text.left(c.kept)) << c.length;
    }
}

TEST(WcharUtilsTest, NonAsciiTextRoundTripsThroughAField)
{
    // Includes a surrogate pair, which is copied as two units and read back intact.
    const QString text = QStringLiteral("\u4f1a\u8b70\u5ba4 Proj\u00e9ktor \U0001F4FD");
    std::array<char16_t, 64> field{};
    toArrayWChar(text, field);
    EXPECT_EQ(convertArrayWChartoString(field), text);
}

TEST(WcharUtilsTest, ReadingAFieldDropsEveryZeroUnitAlsoBetweenUnits)
{
    const std::array<char16_t, 6> field{u'A', u'B', u'\0', u'C', u'\0', u'\0'};
    EXPECT_EQ(convertArrayWChartoString(field), QStringLiteral("ABC"));
}

TEST(WcharUtilsTest, ByteFieldsAsTextAndUniqueInformation)
{
    const std::array<unsigned char, 6> salt{0x31, 0x00, 0x32, 0x00, 0x00, 0x00};
    EXPECT_EQ(convertArrayUnsignedCharToStr(salt), QStringLiteral("12"));

    const std::array<unsigned char, 6> uniq{0x00, 0x1A, 0xFF, 0x01, 0x02, 0x03};
    EXPECT_EQ(convertArrayUnsignedCharToStrUniqueInfo(uniq), QStringLiteral("00-1a-ff-01-02-03"));

    std::array<unsigned char, 6> written{};
    convertStrUniqueInfoToArrayUnsignedChar(QStringLiteral("00-1a-ff-01-02-03"), written);
    EXPECT_EQ(written, uniq);

    std::array<unsigned char, 6> partial{};
    // Fewer groups than bytes fill only the front, and the rest keeps its zeros.
    convertStrUniqueInfoToArrayUnsignedChar(QStringLiteral("0a-0b"), partial);
    EXPECT_EQ(partial, (std::array<unsigned char, 6>{0x0a, 0x0b, 0, 0, 0, 0}));

    std::array<unsigned char, 6> bytes{};
    // Seven characters go into six bytes, so the seventh is dropped.
    convertStrToArrayUnsignedChar(QStringLiteral("0001234"), bytes);
    EXPECT_EQ(convertArrayUnsignedCharToStr(bytes), QStringLiteral("000123")) << "at most six bytes";
}

TEST(WcharUtilsTest, MalformedUniqueInformationIsRejected)
{
    // A non-hex group, a three-digit group and an empty group between two dashes each throw.
    for (const QString& text : {QStringLiteral("zz-00"), QStringLiteral("100-00"), QStringLiteral("00--01")}) {
        std::array<unsigned char, 6> field{};
        EXPECT_THROW(convertStrUniqueInfoToArrayUnsignedChar(text, field), std::invalid_argument) << text.toStdString();
    }
}

} // namespace
