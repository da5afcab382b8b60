/*
 * Converts UTF-8 text to UTF-16 and moves UTF-16 text between std::u16string and fixed-size,
 * zero-terminated char16_t fields. utf8ToUtf16 sorts each lead byte by its high bits, takes its
 * continuation bytes and emits one unit, or a surrogate pair above U+FFFF. fromField and toField
 * bound every read and write by the field's capacity.
 */
#include "utf16_fields.h"

#include <algorithm>
#include <cstdint>

std::u16string utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        // Any byte that is not a recognised lead byte, or a lead byte with too few bytes left
        // after it, becomes U+FFFD and advances one byte. Continuation bytes are masked but not
        // checked.
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (byte < 0x80) {
            cp = byte;
        } else if ((byte >> 5) == 0x6 && i + 1 < text.size()) {
            // Example: "é" is C3 A9, which gives (0x03 << 6) | 0x29 = 0xE9.
            cp = ((byte & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((byte >> 4) == 0xE && i + 2 < text.size()) {
            cp = ((byte & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            len = 3;
        } else if ((byte >> 3) == 0x1E && i + 3 < text.size()) {
            cp = ((byte & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
            len = 4;
        }
        i += len;
        // Example: U+1F600 minus 0x10000 is 0xF600. Its top ten bits 0x3D give 0xD83D, and its low
        // ten bits 0x200 give 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::u16string fromArgument(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

std::u16string fromField(const char16_t* field, std::size_t capacity)
{
    // Without a zero unit, all capacity units are read.
    const char16_t* end = std::find(field, field + capacity, u'\0');
    return std::u16string(field, end);
}

void toField(const std::u16string& text, char16_t* field, std::size_t capacity)
{
    // Needs a capacity of at least 1. Example: "hello" with capacity 4 copies "hel" and puts the
    // zero at index 3.
    std::size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.begin(), n, field);
    field[n] = u'\0';
}
