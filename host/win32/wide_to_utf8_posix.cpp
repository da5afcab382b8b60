/*
 * Converts null-terminated UTF-16 to UTF-8 one code point at a time. A high surrogate is combined
 * with the low surrogate after it before encoding. Any unpaired surrogate abandons the whole text
 * and answers an empty string.
 */
#include "wide_to_utf8.h"

namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t code)
{
    // The code point's range picks 1 to 4 bytes; e.g. U+00E9 gives C3 A9.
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

std::string WideToUtf8(const char16_t* text)
{
    if (!text)
        return {};
    std::string result;
    for (const char16_t* p = text; *p; ++p) {
        if (isLowSurrogate(*p))
            return {};
        if (isHighSurrogate(*p)) {
            // At the last unit, p[1] is the terminator, which is no low surrogate, so nothing is
            // read past the end.
            if (!isLowSurrogate(p[1]))
                return {};
            // E.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, encoded as F0 9F 98
            // 80.
            appendUtf8(result, 0x10000 + ((char32_t(*p) - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00));
            ++p;
            continue;
        }
        appendUtf8(result, *p);
    }
    return result;
}
