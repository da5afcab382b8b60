#include "util.h"

#include <gtest/gtest.h>

namespace {

DWORD g_major = 0;
DWORD g_minor = 0;

bool FakeAtLeast(DWORD major, DWORD minor)
{
    return g_major > major || (g_major == major && g_minor >= minor);
}

TEST(Util, OSVersionCodes)
{
    const struct {
        DWORD major, minor;
        int code;
    } cases[] = {
        {10, 0, 604}, {6, 4, 604}, {6, 3, 602}, {6, 2, 602}, {6, 1, 601}, {6, 0, 600}, {5, 1, -1},
    };
    for (const auto& c : cases) {
        g_major = c.major;
        g_minor = c.minor;
        EXPECT_EQ(CUtil::GetOSVersionCode(&FakeAtLeast), c.code) << c.major << "." << c.minor;
    }
}

TEST(Util, RunningSystemAnswers)
{
    EXPECT_TRUE(CUtil::IsOSVersionAtLeast(6, 0));
    EXPECT_FALSE(CUtil::IsOSVersionAtLeast(99, 0));
    EXPECT_NE(CUtil::GetOSVersionCode(), -1);
    EXPECT_TRUE(CUtil::Is64BitOS());
}

TEST(Util, ProductPaths)
{
    EXPECT_EQ(CUtil::GetProductFolderPath("E:"), "E:\\Brinel Pluvane\\");
    EXPECT_EQ(CUtil::GetProductAppsPath("E:"), "E:\\Brinel Pluvane\\Apps\\");
    const std::string app = CUtil::GetProductAppPath("E:");
    const std::string system = CUtil::GetSystemAppPath("E:");
    ASSERT_EQ(app.size(), std::string("E:\\Brinel Pluvane\\Apps\\").size() + 36 + 1);
    EXPECT_EQ(app.rfind("E:\\Brinel Pluvane\\Apps\\", 0), 0u);
    EXPECT_EQ(app.back(), '\\');
    ASSERT_EQ(system.size(), std::string("E:\\System\\Apps\\").size() + 36);
    EXPECT_EQ(system.rfind("E:\\System\\Apps\\", 0), 0u);
    EXPECT_NE(system.back(), '\\');
}

} // namespace
