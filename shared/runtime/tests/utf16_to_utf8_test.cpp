/*
 * Table-driven check of utf16ToUtf8: valid text needing one to four UTF-8 bytes per code point
 * converts exactly, and every malformed surrogate case expects an empty result rather than a
 * partial one.
 */
#include "runtime/utf16_to_utf8.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    std::u16string input;
    std::string expected;
};

class Utf16ToUtf8Test : public ::testing::TestWithParam<Case> {};

TEST_P(Utf16ToUtf8Test, Converts)
{
    EXPECT_EQ(utf16ToUtf8(GetParam().input), GetParam().expected);
}

// embeddedZero is built with explicit lengths so the zero unit stays inside both strings; each
// case's name becomes the test name, so names must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(Texts, Utf16ToUtf8Test,
                         ::testing::Values(Case{"empty", u"", ""}, Case{"ascii", u"a b-c", "a b-c"},
                                           Case{"twoBytes", u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
                                           Case{"threeBytes", u"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac"},
                                           Case{"surrogatePair", u"x\U0001F600y", "x\xf0\x9f\x98\x80y"},
                                           Case{"embeddedZero", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
                                           Case{"loneHighSurrogate",
                                                u"a\xD800"
                                                u"b",
                                                ""},
                                           Case{"loneLowSurrogate", u"a\xDC00", ""},
                                           Case{"highSurrogateAtEnd", u"abc\xD83D", ""},
                                           Case{"reversedPair", u"\xDE00\xD83D", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
