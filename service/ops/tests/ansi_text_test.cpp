/*
 * Checks that the text helpers fold case only for ASCII letters and trim backslashes at both ends
 * of a path.
 */
#include "ansi_text.h"

#include <gtest/gtest.h>

TEST(AnsiText, ComparesOnlyAsciiLettersWithoutCase)
{
    EXPECT_TRUE(ansi_text::EqualsNoCase("MS_TcpIp", "ms_tcpip"));
    // A difference in length fails even when the shared prefix matches.
    EXPECT_FALSE(ansi_text::EqualsNoCase("abc", "abcd"));
    EXPECT_TRUE(ansi_text::StartsWithNoCase("\\\\?\\usbstor#disk", "\\\\?\\USBSTOR"));
    // The byte 0xE4 passes through ToUpper unchanged, which shows that non-ASCII bytes are not
    // case-mapped.
    EXPECT_EQ(ansi_text::ToUpper("hid\\vid_2f3c&\xe4"), "HID\\VID_2F3C&\xe4");
}

TEST(AnsiText, TrimsBackslashesAtBothEnds)
{
    EXPECT_EQ(ansi_text::TrimBackslashes("\\\\server\\share\\\\"), "server\\share");
    // A string made only of backslashes trims to empty.
    EXPECT_EQ(ansi_text::TrimBackslashes("\\\\\\"), "");
    EXPECT_EQ(ansi_text::TrimBackslashes("C:\\Apps"), "C:\\Apps");
}
