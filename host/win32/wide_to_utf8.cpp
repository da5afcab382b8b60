/*
 * Forwards non-null text to the runtime converter; null answers empty.
 */
#include "wide_to_utf8.h"

#include "runtime/utf16_to_utf8.h"

std::string WideToUtf8(const char16_t* text)
{
    return text ? utf16ToUtf8(text) : std::string();
}
