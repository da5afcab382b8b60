/*
 * Checks utf16ToUtf8 on ASCII, non-ASCII and surrogate-pair input, and that a lone high or low
 * surrogate becomes the replacement character while the text after it is kept.
 */
#include "Utility/utf16_text.h"

#include <gtest/gtest.h>

TEST(Utf16TextTest, ConvertsEveryRangeAndReplacesLoneSurrogates)
{
    const std::vector<std::pair<std::u16string, std::string>> cases = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u00fc\u20ac", "\xc3\xbc\xe2\x82\xac"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {std::u16string(1, char16_t(0xD83D)) + u"x", "\xef\xbf\xbdx"},
        {std::u16string(1, char16_t(0xDE00)), "\xef\xbf\xbd"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(utf16ToUtf8(in), out);
}
