/*
 * Splits a length-bounded multi-string into its entries, stopping at the empty entry that ends it
 * or at length.
 */
#include "multi_sz.h"

#include <algorithm>

std::vector<std::wstring> SplitMultiSz(const wchar_t* data, std::size_t length)
{
    std::vector<std::wstring> entries;
    const wchar_t* end = data + length;
    for (const wchar_t* entry = data; entry < end && *entry != L'\0';) {
        const wchar_t* stop = std::find(entry, end, L'\0');
        entries.emplace_back(entry, stop);
        entry = stop + 1;
    }
    return entries;
}
