/*
 * Splits, trims and shortens text held in string views, copying only for the excerpt.
 */
#include "common/text_split.h"

std::vector<std::string_view> splitText(std::string_view text, char separator, std::size_t maxParts)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        // Once maxParts - 1 parts exist the search stops, so with maxParts 2 the text "a,b,c"
        // gives "a" and "b,c".
        const size_t end = parts.size() + 1 < maxParts ? text.find(separator, start) : std::string_view::npos;
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string_view trimText(std::string_view text)
{
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string textExcerpt(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    std::size_t end = maxBytes;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands on the first byte of a
    // character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "...";
}
