/*
 * Converts through WideCharToMultiByte in two calls, sizing first; WC_ERR_INVALID_CHARS makes
 * invalid UTF-16 fail.
 */
#include "wide_to_utf8.h"

#include <windows.h>

std::string WideToUtf8(const char16_t* text)
{
    if (!text)
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text);
    // The size includes the terminator; 0 is a failure, 1 the empty text.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string result(static_cast<size_t>(size - 1), '\0');
    // The second call gets the length without the terminator, so it writes exactly size - 1 bytes
    // and no NUL.
    const int units = static_cast<int>(std::char_traits<char16_t>::length(text));
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, units, result.data(), size - 1, nullptr, nullptr) == 0)
        return {};
    return result;
}
