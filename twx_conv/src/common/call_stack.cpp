/*
 * Builds the stack text with execinfo's backtrace where that header exists; other platforms get an
 * empty string.
 */
#include "common/call_stack.h"

#if __has_include(<execinfo.h>)
#include <execinfo.h>

#include <cstdlib>
#include <memory>

std::string currentCallStack()
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    // One malloc'd block holds every symbol name, so a single free releases them all; a null
    // result gives empty text.
    const std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    if (!symbols)
        return {};
    std::string text;
    // The first frame is this function.
    for (int i = 1; i < count; ++i) {
        if (i > 1)
            text += '\n';
        text += symbols.get()[i];
    }
    return text;
}
#else
std::string currentCallStack()
{
    return {};
}
#endif
