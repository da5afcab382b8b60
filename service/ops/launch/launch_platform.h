#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

// Seam over the Windows calls of program launching: the console session, the processes
// and tokens of the system account, the console user's token, environment blocks and the
// start of a process as a token's user. Handles are owned by the caller and closed with
// Close; on failure a call answers null or false and sets nothing else.
class LaunchPlatform {
public:
    enum class SessionLookup { Ok, NoLibrary, NoFunction };
    struct ProcessEntry {
        DWORD id = 0;
        std::string exeName;
    };
    struct Snapshot {
        bool taken = false;
        // The entries in the snapshot's order; empty with `firstError` when even the first
        // entry could not be read.
        std::vector<ProcessEntry> entries;
        DWORD firstError = 0;
    };

    virtual ~LaunchPlatform() = default;

    // WTSGetActiveConsoleSessionId looked up in "Kernel32.dll" at run time.
    virtual SessionLookup ActiveConsoleSession(DWORD& sessionId) = 0;
    // Enables one privilege in the own process token; true only when the adjustment took
    // effect (a privilege that the token does not hold answers false).
    virtual bool SetProcessPrivilege(const char* name) = 0;
    virtual Snapshot ProcessSnapshot() = 0;
    virtual HANDLE OpenProcessForQuery(DWORD processId) = 0;
    virtual HANDLE OpenProcessTokenForDuplicate(HANDLE process) = 0;
    // A primary token with full access and the SecurityImpersonation level.
    virtual HANDLE DuplicatePrimaryToken(HANDLE token) = 0;
    virtual bool SetTokenSession(HANDLE token, DWORD sessionId) = 0;
    // The console user's primary token (WTSQueryUserToken, duplicated), or null when nobody
    // is logged on at the console or the terminal-services library is missing.
    virtual HANDLE ConsoleUserToken() = 0;
    // The token user's environment without the service's own variables.
    virtual void* CreateEnvironment(HANDLE token) = 0;
    virtual void DestroyEnvironment(void* environment) = 0;
    // Starts `program` as the token's user on "Winsta0\Default" with exactly `commandLine`
    // as its command line; closes the new process's handles. `lastError` on failure.
    virtual bool CreateProcessAsUser(HANDLE token, const std::string& program, const std::string& commandLine,
                                     const std::string& currentFolder, void* environment, DWORD& lastError) = 0;
    // The program file opened for reading without write or delete sharing, so it cannot be
    // changed or replaced while the handle is held; null when it cannot be opened.
    virtual HANDLE OpenFileLocked(const std::string& path) = 0;
    virtual void Close(HANDLE handle) = 0;
};

std::unique_ptr<LaunchPlatform> CreateWin32LaunchPlatform();
