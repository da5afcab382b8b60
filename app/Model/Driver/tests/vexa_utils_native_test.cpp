/*
 * Pins the memory layout of the three records handed to the native engine. Each record must stay
 * standard-layout and trivially copyable. The test writes marker values into chosen fields of a
 * zeroed record, then reads them back by raw byte offset to check each size and field position.
 */
#include "krv_engn/vexa_utils_native.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace {

// The records are copied byte for byte across the boundary: they must stay plain.
static_assert(std::is_standard_layout_v<NativePjInfo> && std::is_trivially_copyable_v<NativePjInfo>);
static_assert(std::is_standard_layout_v<NativeConnectInfo> && std::is_trivially_copyable_v<NativeConnectInfo>);
static_assert(std::is_standard_layout_v<NativeConnectPreSearchInfo> &&
              std::is_trivially_copyable_v<NativeConnectPreSearchInfo>);

// Reads through memcpy so that a field at any offset can be read without alignment or aliasing
// trouble.
template <class T>
T readAt(const void* record, std::size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

TEST(VexaUtilsNativeTest, FieldsSitAtTheEngineOffsets)
{
    NativePjInfo pj;
    // Zeroing first makes the padding bytes defined, so the check at offset 486 can expect zero.
    std::memset(&pj, 0, sizeof pj);
    pj.id = 0x01020304;
    pj.ssid[0] = u'S';
    pj.name[0] = u'N';
    pj.ipAddress[45] = u'I';
    pj.uniqInfo[5] = 0xAB;
    pj.pjStatus = 6;
    pj.bNetworkPathWireless = 1;
    pj.randomData[0] = '9';
    pj.nDorvVersion = 2;
    EXPECT_EQ(sizeof pj, 528u);
    EXPECT_EQ(readAt<std::int32_t>(&pj, 0), 0x01020304);
    EXPECT_EQ(readAt<char16_t>(&pj, 4), u'S');
    EXPECT_EQ(readAt<char16_t>(&pj, 260), u'N');
    // ipAddress starts at 388 and holds two-byte characters, so element 45 sits at 388 + 90 = 478.
    EXPECT_EQ(readAt<char16_t>(&pj, 388 + 45 * 2), u'I');
    // uniqInfo[5] at 485 puts uniqInfo at 480, leaving two padding bytes before pjStatus at 488.
    EXPECT_EQ(readAt<unsigned char>(&pj, 485), 0xAB);
    EXPECT_EQ(readAt<std::uint16_t>(&pj, 486), 0u) << "padding stays zero";
    EXPECT_EQ(readAt<std::int32_t>(&pj, 488), 6);
    EXPECT_EQ(readAt<std::int32_t>(&pj, 508), 1);
    EXPECT_EQ(readAt<unsigned char>(&pj, 512), '9');
    EXPECT_EQ(readAt<std::int32_t>(&pj, 524), 2);

    NativeConnectInfo connect;
    std::memset(&connect, 0, sizeof connect);
    connect.connectMode = 1;
    connect.keyword[15] = u'K';
    EXPECT_EQ(sizeof connect, 548u);
    EXPECT_EQ(readAt<std::int32_t>(&connect, 0), 1);
    // keyword starts at 516, so element 15 of two-byte characters sits at 516 + 30 = 546, two
    // bytes before the record's end.
    EXPECT_EQ(readAt<char16_t>(&connect, 516 + 30), u'K');

    NativeConnectPreSearchInfo join;
    std::memset(&join, 0, sizeof join);
    join.wszPassPhrase[63] = u'P';
    join.bSavePassPhrase = 1;
    EXPECT_EQ(sizeof join, 136u);
    EXPECT_EQ(readAt<char16_t>(&join, 4 + 126), u'P');
    EXPECT_EQ(readAt<std::int32_t>(&join, 132), 1);
}

} // namespace
