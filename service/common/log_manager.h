#pragma once

#include <windows.h>

// A diagnostic log channel as its writers see it. Writers never learn whether a line was
// written: a channel that is switched off or could not be opened drops it silently.
class CLogManager {
public:
    virtual ~CLogManager() = default;
    virtual void LogPrintf(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    virtual void LogPrintfW(const wchar_t* format, ...) = 0;
    virtual void LogTextW(const wchar_t* /*text*/) {}
    virtual void LogHexDump(const void* data, size_t length) = 0;
};
