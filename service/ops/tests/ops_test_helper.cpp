// A small program for the tests of the Win32 seams. Started with "service <name>" it runs
// as that Windows service until it is stopped; started any other way it writes its own
// command line, exactly as it received it, into "cmdline.txt" in its current folder.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

SERVICE_STATUS_HANDLE g_status = nullptr;
HANDLE g_stopped = nullptr;

void Report(DWORD state)
{
    SERVICE_STATUS status = {};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    status.dwWaitHint = 2000;
    SetServiceStatus(g_status, &status);
}

DWORD WINAPI Control(DWORD control, DWORD, void*, void*)
{
    if (control == SERVICE_CONTROL_STOP) {
        Report(SERVICE_STOP_PENDING);
        SetEvent(g_stopped);
    }
    return NO_ERROR;
}

void WINAPI ServiceMain(DWORD argc, char** argv)
{
    g_status = RegisterServiceCtrlHandlerExA(argc > 0 ? argv[0] : "", &Control, nullptr);
    Report(SERVICE_START_PENDING);
    Sleep(300);
    Report(SERVICE_RUNNING);
    WaitForSingleObject(g_stopped, INFINITE);
    Report(SERVICE_STOPPED);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "service") == 0) {
        g_stopped = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        SERVICE_TABLE_ENTRYA table[] = {{argv[2], &ServiceMain}, {nullptr, nullptr}};
        return StartServiceCtrlDispatcherA(table) ? 0 : 1;
    }
    FILE* out = std::fopen("cmdline.txt", "wb");
    if (out == nullptr) {
        return 2;
    }
    std::fputs(GetCommandLineA(), out);
    std::fclose(out);
    return 0;
}
