/*
 * Converts UTF-16 to UTF-8 in one pass, joining each high and low surrogate pair into one code
 * point and encoding each code point in one to four bytes; any unpaired surrogate abandons the
 * output.
 */
#include "runtime/utf16_to_utf8.h"

namespace {

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    // One byte per unit is a lower bound; longer sequences grow the string as needed.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isLowSurrogate(unit))
            return {};
        if (isHighSurrogate(unit)) {
            if (i + 1 == text.size() || !isLowSurrogate(text[i + 1]))
                return {};
            // For D83D DE00: (0xD83D - 0xD800) << 10 = 0xF400, 0xDE00 - 0xDC00 = 0x200, and
            // 0x10000 + 0xF400 + 0x200 = 0x1F600, which encodes as four bytes.
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
            continue;
        }
        appendUtf8(out, unit);
    }
    return out;
}
