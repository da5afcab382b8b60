/*
 * Takes text out of COM byte-array arguments. WithBytes accepts a one-dimensional VT_UI1 array, by
 * value or by reference, and counts its elements from the bounds. It hands the locked bytes to a
 * callback that copies what it needs before the array is unlocked. The three takers differ in unit
 * size, in where they cut the text and in whether an overlong text is refused.
 */
#include "text_argument.h"

#include <cstring>
#include <cwchar>

namespace {

// Copies what `take` wants out of the argument's bytes while the array is locked.
template <typename Take>
bool WithBytes(const VARIANT* argument, Take take)
{
    if (argument == nullptr)
        return false;
    SAFEARRAY* array = nullptr;
    if (V_VT(argument) == (VT_ARRAY | VT_UI1))
        array = V_ARRAY(argument);
    else if (V_VT(argument) == (VT_ARRAY | VT_UI1 | VT_BYREF) && V_ARRAYREF(argument) != nullptr)
        array = *V_ARRAYREF(argument);
    if (array == nullptr || SafeArrayGetDim(array) != 1)
        return false;
    LONG lower = 0;
    LONG upper = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
        return false;
    // Bounds 0..9 give 10 bytes; an upper bound below the lower one gives 0.
    const size_t count = upper >= lower ? static_cast<size_t>(upper - lower) + 1 : 0;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data)))
        return false;
    const bool taken = take(static_cast<const unsigned char*>(data), count);
    SafeArrayUnaccessData(array);
    return taken;
}

} // namespace

bool TakeShortText(const VARIANT* argument, std::string& text)
{
    return WithBytes(argument, [&](const unsigned char* bytes, size_t count) {
        const size_t length = strnlen(reinterpret_cast<const char*>(bytes), count);
        // E.g. 300 bytes without a NUL are refused; with a NUL at 40, 40 bytes are kept.
        if (length > kShortTextMax)
            return false;
        text.assign(reinterpret_cast<const char*>(bytes), length);
        return true;
    });
}

bool TakeLongText(const VARIANT* argument, std::string& text)
{
    return WithBytes(argument, [&](const unsigned char* bytes, size_t count) {
        // Long text is cut rather than refused: 2000 bytes without a NUL keep the first 1024.
        const size_t length = strnlen(reinterpret_cast<const char*>(bytes), std::min(count, kLongTextMax));
        text.assign(reinterpret_cast<const char*>(bytes), length);
        return true;
    });
}

bool TakeWideText(const VARIANT* argument, std::wstring& text)
{
    return WithBytes(argument, [&](const unsigned char* bytes, size_t count) {
        // An odd trailing byte is dropped: 9 bytes give 4 units; the copy gives wcsnlen aligned
        // units.
        const size_t units = count / sizeof(wchar_t);
        std::wstring all(units, L'\0');
        std::memcpy(all.data(), bytes, units * sizeof(wchar_t));
        const size_t length = wcsnlen(all.c_str(), units);
        if (length > kWideTextMax)
            return false;
        text = all.substr(0, length);
        return true;
    });
}
