#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The entries of a multi-string (NUL-terminated entries ended by an empty one), read
// no further than length characters; an entry cut off by the end is kept.
std::vector<std::wstring> SplitMultiSz(const wchar_t* data, std::size_t length);
