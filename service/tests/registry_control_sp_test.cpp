/*
 * Exercises CRegistryControlSp against a real key under HKEY_CURRENT_USER that the fixture
 * rebuilds for every test and deletes afterwards. Values are written straight through the raw
 * registry API and read back through the wrapper. Each test pins one behaviour: existence checks,
 * deletion that answers true for anything already absent, DWORD reads of at most four bytes,
 * string reads cut at the first NUL, and refusal of a path of 1024 bytes or more.
 */
#include "registry_control_sp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RegistryControlSpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removing any tree left by an earlier aborted run makes each test start from an empty
        // key. The result is ignored because the key is usually absent.
        RegDeleteTreeA(HKEY_CURRENT_USER, kBase);
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kBase, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        RegCloseKey(key);
        RegDeleteTreeA(HKEY_CURRENT_USER, kBase);
    }
    void set(const char* name, DWORD type, const void* data, DWORD size)
    {
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    }
    bool keyExists(const char* path)
    {
        HKEY probe = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &probe) != ERROR_SUCCESS)
            return false;
        RegCloseKey(probe);
        return true;
    }

    static constexpr char kBase[] = "Software\\ZvaTest\\RegistryControlSp";
    HKEY key = nullptr;
    // Built when the fixture object is constructed, before SetUp creates the key, and pointed at
    // the same kBase path.
    CRegistryControlSp wrapper{HKEY_CURRENT_USER, kBase};
};

TEST_F(RegistryControlSpTest, KeyAndValueTests)
{
    const DWORD one = 1;
    set("Present", REG_DWORD, &one, sizeof one);
    EXPECT_TRUE(wrapper.KeyExists());
    EXPECT_TRUE(wrapper.ValueExists("Present"));
    EXPECT_FALSE(wrapper.ValueExists("Missing"));
    // A path one level below kBase that no test creates.
    CRegistryControlSp missing(HKEY_CURRENT_USER, "Software\\ZvaTest\\RegistryControlSp\\Nope");
    EXPECT_FALSE(missing.KeyExists());
    EXPECT_FALSE(missing.ValueExists("Present"));
}

TEST_F(RegistryControlSpTest, DeleteValueAnswersOneAlsoForAMissingValue)
{
    const DWORD one = 1;
    set("Gone", REG_DWORD, &one, sizeof one);
    EXPECT_TRUE(wrapper.DeleteValue("Gone"));
    EXPECT_FALSE(wrapper.ValueExists("Gone"));
    EXPECT_TRUE(wrapper.DeleteValue("Gone"));
    CRegistryControlSp missing(HKEY_CURRENT_USER, "Software\\ZvaTest\\RegistryControlSp\\Nope");
    EXPECT_TRUE(missing.DeleteValue("Anything"));
    // Deleting from a missing key answers true without creating that key.
    EXPECT_FALSE(keyExists("Software\\ZvaTest\\RegistryControlSp\\Nope"));
}

TEST_F(RegistryControlSpTest, QueryDWORDReadsAtMostFourBytesAndCreatesAMissingKey)
{
    const DWORD score = 137;
    const unsigned long long wide = 5;
    set("Score", REG_DWORD, &score, sizeof score);
    set("Wide", REG_QWORD, &wide, sizeof wide);
    set("Short", REG_BINARY, "\x07\x00", 2);
    DWORD value = 0;
    EXPECT_TRUE(wrapper.QueryDWORD("Score", &value));
    EXPECT_EQ(value, 137u);
    // The eight-byte REG_QWORD is larger than a DWORD, so the read fails.
    EXPECT_FALSE(wrapper.QueryDWORD("Wide", &value));
    // Zeroing first means the two bytes 07 00 land in a DWORD whose other bytes are zero, giving
    // 7.
    value = 0;
    EXPECT_TRUE(wrapper.QueryDWORD("Short", &value));
    EXPECT_EQ(value, 7u);

    const char* created = "Software\\ZvaTest\\RegistryControlSp\\Created";
    // Unlike DeleteValue, the query creates the missing key even though the value cannot be found.
    EXPECT_FALSE(CRegistryControlSp(HKEY_CURRENT_USER, created).QueryDWORD("Score", &value));
    EXPECT_TRUE(keyExists(created));
}

TEST_F(RegistryControlSpTest, QueryStringTakesTheDataUpToItsFirstNul)
{
    set("Plain", REG_SZ, "C:\\Apps", 8);
    set("NoNul", REG_SZ, "abcdef", 6);
    set("Inner", REG_BINARY, "ab\0cd", 5);
    set("Empty", REG_SZ, "", 0);
    // Plain is written with its terminating NUL (8 bytes for 7 characters) and yields the
    // characters before it. NoNul has no terminator and yields all 6 bytes. Inner is REG_BINARY
    // but is still read, and is cut at its embedded NUL. Empty has 0 bytes and yields an empty
    // string.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {{"Plain", "C:\\Apps"}, {"NoNul", "abcdef"}, {"Inner", "ab"}, {"Empty", ""}};
    for (const auto& c : cases) {
        std::string text = "unchanged";
        EXPECT_TRUE(wrapper.QueryString(c.name, text, false)) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
    std::string text = "unchanged";
    // A failed read returns false and leaves the output string untouched.
    EXPECT_FALSE(wrapper.QueryString("Missing", text, false));
    EXPECT_EQ(text, "unchanged");
    EXPECT_TRUE(wrapper.QueryString("Plain", text, true));
    EXPECT_EQ(text, "C:\\Apps");
}

TEST_F(RegistryControlSpTest, AnOverlongPathAnswersZeroToEverything)
{
    // 1023 bytes is the longest path the wrapper accepts, and 1024 is the first it refuses with
    // false from every method.
    const std::string longest(1023, 'k');
    const std::string tooLong(1024, 'k');
    CRegistryControlSp refused(HKEY_CURRENT_USER, tooLong.c_str());
    DWORD value = 0;
    std::string text = "unchanged";
    EXPECT_FALSE(refused.KeyExists());
    EXPECT_FALSE(refused.ValueExists("v"));
    EXPECT_FALSE(refused.DeleteValue("v"));
    EXPECT_FALSE(refused.QueryDWORD("v", &value));
    EXPECT_FALSE(refused.QueryString("v", text, false));
    EXPECT_EQ(text, "unchanged");
    // At 1023 bytes the path is taken (the registry itself refuses a component that long).
    EXPECT_TRUE(CRegistryControlSp(HKEY_CURRENT_USER, longest.c_str()).DeleteValue("v"));
}

} // namespace
