/*
 * Splits the process's wide command line into arguments and reads the command word, argument 1,
 * from them.
 */
#include "command_line.h"

#include "ignore_case.h"

#include <windows.h>

#include <shellapi.h>

std::optional<std::vector<std::wstring>> SplitCommandLine(const wchar_t* commandLine)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments)
        return std::nullopt;
    std::vector<std::wstring> result(arguments, arguments + count);
    // The strings are copied into result first, because LocalFree releases the array they live in.
    LocalFree(arguments);
    return result;
}

Command ParseCommand(const std::vector<std::wstring>& args)
{
    if (args.size() < 3)
        return Command::None;
    if (EqualIgnoringCase(args[1], L"-install"))
        return Command::Install;
    if (EqualIgnoringCase(args[1], L"-uninstall"))
        return Command::Uninstall;
    return Command::None;
}
