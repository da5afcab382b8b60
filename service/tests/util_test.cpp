/*
 * Checks that CUtil reports a 64-bit system and builds its folder paths from a drive prefix.
 */
#include "util.h"

#include <gtest/gtest.h>

namespace {

TEST(Util, RunningSystemIs64Bit)
{
    EXPECT_TRUE(CUtil::Is64BitOS());
}

TEST(Util, ProductPaths)
{
    EXPECT_EQ(CUtil::GetProductFolderPath("E:"), "E:\\Brinel Pluvane\\");
    EXPECT_EQ(CUtil::GetProductAppsPath("E:"), "E:\\Brinel Pluvane\\Apps\\");
    const std::string app = CUtil::GetProductAppPath("E:");
    const std::string system = CUtil::GetSystemAppPath("E:");
    // Only the lengths and prefixes are fixed: 36 characters follow each apps folder, with a
    // trailing backslash on the product path only.
    ASSERT_EQ(app.size(), std::string("E:\\Brinel Pluvane\\Apps\\").size() + 36 + 1);
    EXPECT_EQ(app.rfind("E:\\Brinel Pluvane\\Apps\\", 0), 0u);
    EXPECT_EQ(app.back(), '\\');
    ASSERT_EQ(system.size(), std::string("E:\\System\\Apps\\").size() + 36);
    EXPECT_EQ(system.rfind("E:\\System\\Apps\\", 0), 0u);
    EXPECT_NE(system.back(), '\\');
}

} // namespace
