/*
 * Checks how AppsUseLightTheme maps to dark mode. On Windows it also reads that value from a
 * scratch key under HKEY_CURRENT_USER, passed in as the user root, so the real personalisation
 * setting is never touched.
 */
#include "system_theme.h"

#include <gtest/gtest.h>

TEST(SystemThemeTest, DarkModeOnlyForZeroAndUntouchedWhenUnread)
{
    EXPECT_EQ(DarkModeForAppsUseLightTheme(0u), std::optional<bool>(true));
    EXPECT_EQ(DarkModeForAppsUseLightTheme(1u), std::optional<bool>(false));
    // 2 shows that any nonzero value, not only 1, means light.
    EXPECT_EQ(DarkModeForAppsUseLightTheme(2u), std::optional<bool>(false));
    EXPECT_EQ(DarkModeForAppsUseLightTheme(std::nullopt), std::nullopt);
}

#if defined(_WIN32)

namespace {

constexpr const wchar_t* kPersonalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// A scratch tree under the current user that stands in for the user's root key.
class ScratchUserRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RegCreateKeyExW also opens the key when it is left over from an earlier run.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &_root, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        RegCloseKey(_root);
        // The handle is closed first; RegDeleteTreeW then removes the scratch key together with
        // every subkey written below it.
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
    }
    void setValue(DWORD type, const void* data, DWORD size)
    {
        // RegSetKeyValueW creates the Personalize subkey path under the scratch root when it is
        // missing.
        ASSERT_EQ(RegSetKeyValueW(_root, kPersonalize, L"AppsUseLightTheme", type, data, size), ERROR_SUCCESS);
    }

    static constexpr const wchar_t* kScratch = L"Software\\ZelvoTavloHostTests";
    HKEY _root = nullptr;
};

TEST_F(ScratchUserRoot, ReadsTheDwordValue)
{
    for (DWORD value : {0ul, 1ul}) {
        setValue(REG_DWORD, &value, sizeof(value));
        EXPECT_EQ(ReadAppsUseLightTheme(_root), std::optional<uint32_t>(value));
    }
}

TEST_F(ScratchUserRoot, MissingKeyMissingValueAndOtherTypesReadAsNothing)
{
    // Nothing has been written yet, so the Personalize key itself is missing.
    EXPECT_EQ(ReadAppsUseLightTheme(_root), std::nullopt);
    const DWORD other = 0;
    setValue(REG_DWORD, &other, sizeof(other));
    // Deleting only the value leaves the key in place, which covers a missing value on its own.
    ASSERT_EQ(RegDeleteKeyValueW(_root, kPersonalize, L"AppsUseLightTheme"), ERROR_SUCCESS);
    EXPECT_EQ(ReadAppsUseLightTheme(_root), std::nullopt);
    // sizeof(L"0") counts the terminator. Because the read accepts only a DWORD, the string value
    // comes back as nullopt.
    setValue(REG_SZ, L"0", sizeof(L"0"));
    EXPECT_EQ(ReadAppsUseLightTheme(_root), std::nullopt);
}

} // namespace

#endif
