// Started by the console tests: sets up (or not) a console in the way asked for and
// answers through its exit code whether the process ends up with one.
#include "debug_console.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {

constexpr int kHasConsole = 0;
constexpr int kNoConsole = 2;
constexpr int kFailed = 3;

int consoleState()
{
    HANDLE output = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return kNoConsole;
    CloseHandle(output);
    return kHasConsole;
}

// Runs this program again with mode, without a console of its own.
int runChild(const wchar_t* mode)
{
    wchar_t path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(path) + L"\" " + mode;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                        &process))
        return kFailed;
    WaitForSingleObject(process.hProcess, 30000);
    DWORD code = kFailed;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "create") == 0) {
        CreateDebugConsole();
        return consoleState();
    }
    if (std::strcmp(mode, "set-up") == 0) {
        SetUpConsole();
        return consoleState();
    }
    if (std::strcmp(mode, "set-up-below-a-console") == 0) {
        if (!AllocConsole())
            return kFailed;
        return runChild(L"set-up");
    }
    if (std::strcmp(mode, "set-up-below-no-console") == 0) {
        if (consoleState() != kNoConsole)
            return kFailed;
        return runChild(L"set-up");
    }
    return kFailed;
}
