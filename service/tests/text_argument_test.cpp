/*
 * Tests TakeShortText, TakeLongText and TakeWideText, which copy text out of a VARIANT built by
 * ByteArgument and report whether they accepted it. Short text ends at the first NUL or at the
 * array's end and is refused past 255 bytes. Long text is cut to 1024 bytes rather than refused,
 * and wide text is refused past 127 units. By-reference arrays are followed, while a null pointer,
 * a BSTR, a two-dimensional array and a non-byte array are refused.
 */
#include "byte_argument.h"
#include "text_argument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextArgument, ShortTextUpToNulOrArrayEndAndAtMost255Bytes)
{
    // The limit applies to the text before the NUL: 255 bytes followed by a NUL and a tail is
    // taken, while 256 bytes with no NUL is refused.
    const struct {
        std::string bytes;
        bool taken;
        std::string text;
    } cases[] = {
        {"Dhcp", true, "Dhcp"},
        {std::string("Dh\0cp", 5), true, "Dh"},
        {std::string(255, 's'), true, std::string(255, 's')},
        {std::string(256, 's'), false, ""},
        {std::string(300, 's'), false, ""},
        {std::string(255, 's') + std::string("\0tail-after-the-nul", 19), true, std::string(255, 's')},
        {"", true, ""},
    };
    // The output starts as "unchanged" and is compared only in accepted cases, so what a refusal
    // leaves behind is not checked.
    for (const auto& c : cases) {
        ByteArgument argument(c.bytes);
        std::string text = "unchanged";
        EXPECT_EQ(TakeShortText(argument.get(), text), c.taken) << c.bytes.size();
        if (c.taken) {
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST(TextArgument, LongTextIsCutAfter1024Bytes)
{
    // All 2000 bytes are accepted, and only the first 1024 are kept.
    ByteArgument longer(std::string(1024, 'a') + std::string(976, 'b'));
    std::string text;
    ASSERT_TRUE(TakeLongText(longer.get(), text));
    EXPECT_EQ(text, std::string(1024, 'a'));

    ByteArgument withNul(std::string("{GUID}\0rest", 11));
    ASSERT_TRUE(TakeLongText(withNul.get(), text));
    EXPECT_EQ(text, "{GUID}");
}

TEST(TextArgument, WideTextUpTo127Units)
{
    std::wstring text;
    ByteArgument path = ByteArgument::Wide(L"C:\\Apps\\viewer.exe");
    ASSERT_TRUE(TakeWideText(path.get(), text));
    EXPECT_EQ(text, L"C:\\Apps\\viewer.exe");

    ByteArgument longest = ByteArgument::Wide(std::wstring(127, L'w'));
    ASSERT_TRUE(TakeWideText(longest.get(), text));
    EXPECT_EQ(text.size(), 127u);

    ByteArgument tooLong = ByteArgument::Wide(std::wstring(128, L'w'));
    EXPECT_FALSE(TakeWideText(tooLong.get(), text));

    // The two literals give 9 units and 200 more follow, 209 in all, yet the text is taken because
    // the NUL after "name" comes first.
    ByteArgument withNul = ByteArgument::Wide(std::wstring(L"name\0"
                                                           L"more",
                                                           9) +
                                              std::wstring(200, L'x'));
    ASSERT_TRUE(TakeWideText(withNul.get(), text));
    EXPECT_EQ(text, L"name");
}

TEST(TextArgument, ByReferenceArraysAreFollowed)
{
    ByteArgument argument("Spooler");
    VARIANT reference = argument.byReference();
    std::string text;
    ASSERT_TRUE(TakeShortText(&reference, text));
    EXPECT_EQ(text, "Spooler");
    ASSERT_TRUE(TakeLongText(&reference, text));
    EXPECT_EQ(text, "Spooler");
}

TEST(TextArgument, OtherArgumentsAreRefused)
{
    std::string text;
    std::wstring wide;
    EXPECT_FALSE(TakeShortText(nullptr, text));
    EXPECT_FALSE(TakeLongText(nullptr, text));
    EXPECT_FALSE(TakeWideText(nullptr, wide));

    VARIANT bstr;
    VariantInit(&bstr);
    V_VT(&bstr) = VT_BSTR;
    V_BSTR(&bstr) = SysAllocString(L"Spooler");
    EXPECT_FALSE(TakeShortText(&bstr, text));
    EXPECT_FALSE(TakeWideText(&bstr, wide));
    VariantClear(&bstr);

    // Only a one-dimensional array counts as text; a 4 by 4 array is refused even though its
    // elements are bytes.
    SAFEARRAYBOUND bounds[2] = {{4, 0}, {4, 0}};
    VARIANT twoDimensions;
    VariantInit(&twoDimensions);
    V_VT(&twoDimensions) = VT_ARRAY | VT_UI1;
    V_ARRAY(&twoDimensions) = SafeArrayCreate(VT_UI1, 2, bounds);
    EXPECT_FALSE(TakeShortText(&twoDimensions, text));
    EXPECT_FALSE(TakeLongText(&twoDimensions, text));
    VariantClear(&twoDimensions);

    VARIANT words;
    VariantInit(&words);
    V_VT(&words) = VT_ARRAY | VT_I2;
    V_ARRAY(&words) = SafeArrayCreateVector(VT_I2, 0, 4);
    EXPECT_FALSE(TakeShortText(&words, text));
    VariantClear(&words);

    VARIANT nullArray;
    VariantInit(&nullArray);
    // A by-reference VARIANT whose array pointer is null is refused rather than followed.
    V_VT(&nullArray) = VT_ARRAY | VT_UI1 | VT_BYREF;
    V_ARRAYREF(&nullArray) = nullptr;
    EXPECT_FALSE(TakeShortText(&nullArray, text));
}

} // namespace
