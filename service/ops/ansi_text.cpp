/*
 * Byte-wise helpers for ANSI text: ASCII-only case folding and prefix or equality tests built on
 * it, backslash trimming, and conversions to and from UTF-16 in the system code page. Each
 * conversion calls the API twice, first to ask the needed size and then to fill a buffer of
 * exactly that size.
 */
#include "ansi_text.h"

#include <windows.h>

#include <algorithm>

namespace ansi_text {

char ToUpper(char c)
{
    // Bytes outside 'a' to 'z', including those of double-byte characters, come back unchanged.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ToUpper(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return ToUpper(c); });
    return upper;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // With equal sizes the prefix test becomes a full comparison.
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (prefix.size() > text.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (ToUpper(text[i]) != ToUpper(prefix[i])) {
            return false;
        }
    }
    return true;
}

std::string TrimBackslashes(std::string_view text)
{
    const size_t first = text.find_first_not_of('\\');
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of('\\') - first + 1));
}

bool ToWide(std::string_view text, std::wstring& wide)
{
    wide.clear();
    if (text.empty()) {
        return true;
    }
    const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    // A size of zero means the text cannot be converted; the output is left empty.
    if (units <= 0) {
        return false;
    }
    wide.resize(static_cast<size_t>(units));
    // A second call that writes a different count from the first is reported as a failure.
    return MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), units) == units;
}

bool FromWide(std::wstring_view wide, std::string& text)
{
    text.clear();
    if (wide.empty()) {
        return true;
    }
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return false;
    }
    text.resize(static_cast<size_t>(bytes));
    return WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), bytes, nullptr,
                               nullptr) == bytes;
}

} // namespace ansi_text
