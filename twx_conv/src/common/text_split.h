#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Splits at every occurrence of the separator; empty parts are kept ("a,,b" gives three parts).
// At most maxParts parts are made, the last holding the rest of the text, so that a reader
// wanting n parts asks for n + 1 and tells a longer text in time and memory bound by n.
std::vector<std::string_view> splitText(std::string_view text, char separator,
                                        std::size_t maxParts = static_cast<std::size_t>(-1));

// Removes surrounding white space.
std::string_view trimText(std::string_view text);

// The text whole when it fits in maxBytes bytes, else cut at a character's start (the text goes
// into JSON) and marked with "...".
std::string textExcerpt(std::string_view text, std::size_t maxBytes);
