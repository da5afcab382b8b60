/*
 * Tests SplitMultiSz, which takes a pointer and a length in characters and returns the entries up
 * to the first empty one. It also stops at the length, so a final entry with no terminator is
 * still kept.
 */
#include "multi_sz.h"

#include <gtest/gtest.h>

namespace {

using Ids = std::vector<std::wstring>;

TEST(MultiSzTest, EntriesUpToTheFirstEmptyOneWithinTheLength)
{
    const struct {
        std::wstring data;
        Ids expected;
    } cases[] = {
        {std::wstring(L"ZT\\A\0zt\\b\0\0", 12), {L"ZT\\A", L"zt\\b"}},
        {std::wstring(L"\0\0", 2), {}},
        {std::wstring(L"A\0\0B\0\0", 6), {L"A"}},
        {std::wstring(L"A\0BC", 4), {L"A", L"BC"}}, // cut off by the length, not terminated
        {std::wstring(), {}},
    };
    for (const auto& c : cases) {
        // The strings are built with explicit lengths, so data() and size() pass the embedded
        // nulls through.
        EXPECT_EQ(SplitMultiSz(c.data.data(), c.data.size()), c.expected) << testing::PrintToString(c.data);
    }
}

} // namespace
