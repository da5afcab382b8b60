/*
 * Checks the debug console set-up from outside. Each test starts the console probe beside this
 * binary as a detached process in one mode. The probe's exit code then tells whether it ended up
 * with a console.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Exit code of the console probe beside this binary, started without a console.
DWORD runProbe(const std::wstring& mode)
{
    wchar_t path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring probe(path);
    // Keeps the folder up to and including the last separator.
    probe = probe.substr(0, probe.find_last_of(L"\\/") + 1) + L"host_console_probe.exe";
    std::wstring commandLine = L"\"" + probe + L"\" " + mode;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(probe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &process))
        return 1000;
    // If the probe is still running after 60 seconds, its exit code reads as STILL_ACTIVE and the
    // expectation fails.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 1001;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// These must equal the probe's kHasConsole and kNoConsole.
constexpr DWORD kHasConsole = 0;
constexpr DWORD kNoConsole = 2;

TEST(DebugConsoleTest, CreatesAConsoleForTheStreams)
{
    EXPECT_EQ(runProbe(L"create"), kHasConsole);
}

TEST(DebugConsoleTest, UsesTheParentsConsoleAndOpensNoneWithoutParentConsoleOrDebugger)
{
    // The probe allocates a console and starts a child, which should use that parent console;
    // without a parent console, the child should open none.
    EXPECT_EQ(runProbe(L"set-up-below-a-console"), kHasConsole);
    EXPECT_EQ(runProbe(L"set-up-below-no-console"), kNoConsole);
}

} // namespace
