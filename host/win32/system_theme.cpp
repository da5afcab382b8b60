/*
 * Maps AppsUseLightTheme to dark mode: 0 means dark, any other value light, and an unread value no
 * change. On Windows it reads that DWORD under a given root, and ApplySystemTheme puts the two
 * together for the current user to set the window's immersive dark-mode attribute.
 */
#include "system_theme.h"

#if defined(_WIN32)
#include <dwmapi.h>
#endif

std::optional<bool> DarkModeForAppsUseLightTheme(std::optional<uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

#if defined(_WIN32)

namespace {
// Not named in older SDK headers.
constexpr DWORD kUseImmersiveDarkMode = 20;
} // namespace

std::optional<uint32_t> ReadAppsUseLightTheme(HKEY userRoot)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD makes the call fail for any other value type, so a string value reads as
    // nullopt.
    const LSTATUS status = RegGetValueW(userRoot, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void ApplySystemTheme(HWND window)
{
    const auto dark = DarkModeForAppsUseLightTheme(ReadAppsUseLightTheme(HKEY_CURRENT_USER));
    if (!dark)
        return;
    // The attribute is written for light as well as dark, so a light setting turns dark mode off
    // explicitly.
    const BOOL enable = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &enable, sizeof(enable));
}

#endif
