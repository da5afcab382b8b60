#include "launch/launch_platform.h"

#include "ansi_text.h"

#include <tlhelp32.h>
#include <userenv.h>

#include <mutex>

namespace {

using ConsoleSessionFn = DWORD(WINAPI*)();
using QueryUserTokenFn = BOOL(WINAPI*)(ULONG, PHANDLE);

class Win32LaunchPlatform : public LaunchPlatform {
public:
    SessionLookup ActiveConsoleSession(DWORD& sessionId) override
    {
        HMODULE kernel = LoadLibraryA("Kernel32.dll");
        if (kernel == nullptr) {
            return SessionLookup::NoLibrary;
        }
        auto sessionOf = reinterpret_cast<ConsoleSessionFn>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "WTSGetActiveConsoleSessionId")));
        if (sessionOf == nullptr) {
            FreeLibrary(kernel);
            return SessionLookup::NoFunction;
        }
        sessionId = sessionOf();
        FreeLibrary(kernel);
        return SessionLookup::Ok;
    }

    bool SetProcessPrivilege(const char* name) override
    {
        if (name == nullptr) {
            return false;
        }
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
            return false;
        }
        bool enabled = false;
        TOKEN_PRIVILEGES privileges = {};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (LookupPrivilegeValueA(nullptr, name, &privileges.Privileges[0].Luid)) {
            SetLastError(ERROR_SUCCESS);
            // Succeeds also for a privilege that the token lacks; the last error tells.
            enabled = AdjustTokenPrivileges(token, FALSE, &privileges, sizeof(privileges), nullptr, nullptr) &&
                      GetLastError() == ERROR_SUCCESS;
        }
        CloseHandle(token);
        return enabled;
    }

    Snapshot ProcessSnapshot() override
    {
        Snapshot snapshot;
        HANDLE handle = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (handle == INVALID_HANDLE_VALUE) {
            return snapshot;
        }
        snapshot.taken = true;
        PROCESSENTRY32W entry = {};
        entry.dwSize = sizeof(entry);
        if (!Process32FirstW(handle, &entry)) {
            snapshot.firstError = GetLastError();
        } else {
            do {
                std::string name;
                ansi_text::FromWide(entry.szExeFile, name);
                snapshot.entries.push_back({entry.th32ProcessID, name});
            } while (Process32NextW(handle, &entry));
        }
        CloseHandle(handle);
        return snapshot;
    }

    HANDLE OpenProcessForQuery(DWORD processId) override
    {
        return OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    }

    HANDLE OpenProcessTokenForDuplicate(HANDLE process) override
    {
        HANDLE token = nullptr;
        return OpenProcessToken(process, TOKEN_DUPLICATE, &token) ? token : nullptr;
    }

    HANDLE DuplicatePrimaryToken(HANDLE token) override
    {
        HANDLE duplicate = nullptr;
        return DuplicateTokenEx(token, TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation, TokenPrimary, &duplicate)
                   ? duplicate
                   : nullptr;
    }

    bool SetTokenSession(HANDLE token, DWORD sessionId) override
    {
        return SetTokenInformation(token, TokenSessionId, &sessionId, sizeof(sessionId)) != FALSE;
    }

    HANDLE ConsoleUserToken() override
    {
        HMODULE kernel = LoadLibraryA("Kernel32.dll");
        auto sessionOf = kernel != nullptr ? reinterpret_cast<ConsoleSessionFn>(reinterpret_cast<void*>(
                                                 GetProcAddress(kernel, "WTSGetActiveConsoleSessionId")))
                                           : nullptr;
        const QueryUserTokenFn queryUserToken = TerminalServices();
        HANDLE duplicate = nullptr;
        HANDLE queried = nullptr;
        if (sessionOf != nullptr && queryUserToken != nullptr && queryUserToken(sessionOf(), &queried)) {
            if (!DuplicateTokenEx(queried, 0, nullptr, SecurityImpersonation, TokenPrimary, &duplicate)) {
                duplicate = nullptr;
            }
            CloseHandle(queried);
        }
        if (kernel != nullptr) {
            FreeLibrary(kernel);
        }
        return duplicate;
    }

    void* CreateEnvironment(HANDLE token) override
    {
        void* environment = nullptr;
        return CreateEnvironmentBlock(&environment, token, FALSE) ? environment : nullptr;
    }

    void DestroyEnvironment(void* environment) override { DestroyEnvironmentBlock(environment); }

    bool CreateProcessAsUser(HANDLE token, const std::string& program, const std::string& commandLine,
                             const std::string& currentFolder, void* environment, DWORD& lastError) override
    {
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        char desktop[] = "Winsta0\\Default";
        startup.lpDesktop = desktop;
        // The command line must be writable; it is given as is, without the program path.
        std::string line = commandLine;
        PROCESS_INFORMATION started = {};
        if (!CreateProcessAsUserA(token, program.c_str(), line.data(), nullptr, nullptr, FALSE,
                                  CREATE_UNICODE_ENVIRONMENT, environment,
                                  currentFolder.empty() ? nullptr : currentFolder.c_str(), &startup, &started)) {
            lastError = GetLastError();
            return false;
        }
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        return true;
    }

    HANDLE OpenFileLocked(const std::string& path) override
    {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        return file == INVALID_HANDLE_VALUE ? nullptr : file;
    }

    void Close(HANDLE handle) override { CloseHandle(handle); }

private:
    // "Wtsapi32.dll" stays loaded once found; a failed load is tried again next time.
    QueryUserTokenFn TerminalServices()
    {
        std::lock_guard<std::mutex> hold(m_wtsLock);
        if (m_queryUserToken == nullptr) {
            HMODULE wts = LoadLibraryA("Wtsapi32.dll");
            if (wts != nullptr) {
                m_queryUserToken = reinterpret_cast<QueryUserTokenFn>(
                    reinterpret_cast<void*>(GetProcAddress(wts, "WTSQueryUserToken")));
                if (m_queryUserToken == nullptr) {
                    FreeLibrary(wts);
                }
            }
        }
        return m_queryUserToken;
    }

    std::mutex m_wtsLock;
    QueryUserTokenFn m_queryUserToken = nullptr;
};

} // namespace

std::unique_ptr<LaunchPlatform> CreateWin32LaunchPlatform()
{
    return std::make_unique<Win32LaunchPlatform>();
}
