#pragma once

#include <string>
#include <string_view>

// Case-insensitive comparisons of ANSI texts: only the ASCII letters are folded, so the
// bytes of a double-byte character are compared as they stand.
namespace ansi_text {

char ToUpper(char c);
std::string ToUpper(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The text without its leading and trailing backslashes.
std::string TrimBackslashes(std::string_view text);

// The system code page's conversions; false when the text cannot be converted.
bool ToWide(std::string_view text, std::wstring& wide);
bool FromWide(std::wstring_view wide, std::string& text);

} // namespace ansi_text
