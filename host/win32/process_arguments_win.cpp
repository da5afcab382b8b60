/*
 * Splits a command line with CommandLineToArgvW, drops element 0, converts every other element to
 * UTF-8 and frees the array with LocalFree. CollectProcessArguments passes it this process's own
 * command line.
 */
#include "process_arguments.h"

#include "wide_to_utf8.h"

#include <windows.h>

#include <shellapi.h>

std::vector<std::string> ArgumentsFromCommandLine(const char16_t* commandLine)
{
    int count = 0;
    // The casts between char16_t and wchar_t hold because both are 16-bit units on Windows.
    LPWSTR* arguments = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(commandLine), &count);
    if (!arguments)
        return {};
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i)
        result.push_back(WideToUtf8(reinterpret_cast<const char16_t*>(arguments[i])));
    LocalFree(arguments);
    return result;
}

std::vector<std::string> CollectProcessArguments()
{
    return ArgumentsFromCommandLine(reinterpret_cast<const char16_t*>(GetCommandLineW()));
}
