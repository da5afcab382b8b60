/*
 * Checks that WideToUtf8 returns an empty string for null, empty or invalid input, and encodes a
 * surrogate pair as four UTF-8 bytes.
 */
#include "wide_to_utf8.h"

#include <gtest/gtest.h>

TEST(WideToUtf8Test, NullEmptyAndInvalidTextGiveAnEmptyString)
{
    EXPECT_EQ(WideToUtf8(nullptr), "");
    EXPECT_EQ(WideToUtf8(u""), "");
    EXPECT_EQ(WideToUtf8(u"a\xD800"
                         u"b"),
              "");
    EXPECT_EQ(WideToUtf8(u"x\U0001F600y"), "x\xf0\x9f\x98\x80y");
}
