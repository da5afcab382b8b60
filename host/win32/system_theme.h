#pragma once

#include <cstdint>
#include <optional>

// Dark mode from the user's "AppsUseLightTheme": 0 turns it on, any other value off;
// a value that could not be read leaves the window as it is (nullopt).
std::optional<bool> DarkModeForAppsUseLightTheme(std::optional<uint32_t> appsUseLightTheme);

#if defined(_WIN32)
#include <windows.h>

// The DWORD "AppsUseLightTheme" of the personalisation key below userRoot; nullopt
// when the key or the value is missing or the value is not a DWORD.
std::optional<uint32_t> ReadAppsUseLightTheme(HKEY userRoot);

// Sets the window's immersive dark-mode attribute from the current user's app theme.
void ApplySystemTheme(HWND window);
#endif
