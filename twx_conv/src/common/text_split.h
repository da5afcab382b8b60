#pragma once

#include <string_view>
#include <vector>

// Splits at every occurrence of the separator; empty parts are kept ("a,,b" gives three parts).
std::vector<std::string_view> splitText(std::string_view text, char separator);

// Removes surrounding white space.
std::string_view trimText(std::string_view text);
