/*
 * Wraps the Win32 service control manager, device notification, event log, console and
 * thread-message calls behind the IServicePlatform interface, so the service module can be driven
 * through that seam. Each method forwards to one or a few API calls and keeps no state. Handles it
 * returns belong to the caller, and RegisterVolumeNotification needs the status handle that
 * RegisterControlHandler gave.
 */
#include "service_platform.h"

#include <cstdio>
#include <initguid.h>

namespace {

// The volume device-interface class.
DEFINE_GUID(kVolumeInterfaceClass, 0x53F5630D, 0xB6BF, 0x11D0, 0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B);

} // namespace

bool CServicePlatformWin::RunDispatcher(const wchar_t* name, LPSERVICE_MAIN_FUNCTIONW serviceMain)
{
    // The dispatcher reads a table closed by an all-null entry; the cast only fits the name to the
    // entry's non-const field.
    SERVICE_TABLE_ENTRYW table[] = {{const_cast<wchar_t*>(name), serviceMain}, {nullptr, nullptr}};
    // Blocks until the service stops; when the dispatcher cannot connect it returns false at once.
    return StartServiceCtrlDispatcherW(table) != FALSE;
}

SERVICE_STATUS_HANDLE CServicePlatformWin::RegisterControlHandler(const wchar_t* name, LPHANDLER_FUNCTION_EX handler)
{
    return RegisterServiceCtrlHandlerExW(name, handler, nullptr);
}

void CServicePlatformWin::SetStatus(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS& status)
{
    // SetServiceStatus takes a non-const pointer, so a local copy is passed instead of the
    // caller's status.
    SERVICE_STATUS copy = status;
    SetServiceStatus(handle, &copy);
}

HDEVNOTIFY CServicePlatformWin::RegisterVolumeNotification(SERVICE_STATUS_HANDLE handle)
{
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kVolumeInterfaceClass;
    return RegisterDeviceNotificationW(handle, &filter, DEVICE_NOTIFY_SERVICE_HANDLE);
}

void CServicePlatformWin::UnregisterNotification(HDEVNOTIFY notification)
{
    // A null handle from a failed registration is skipped, so callers can pass whatever
    // RegisterVolumeNotification returned.
    if (notification != nullptr)
        UnregisterDeviceNotification(notification);
}

void CServicePlatformWin::ReportEvent(const wchar_t* source, const char* text)
{
    HANDLE eventSource = RegisterEventSourceW(nullptr, source);
    if (eventSource == nullptr)
        return;
    const char* strings[] = {text};
    ReportEventA(eventSource, EVENTLOG_INFORMATION_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(eventSource);
}

void CServicePlatformWin::WriteLine(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void CServicePlatformWin::PostQuit(DWORD threadId)
{
    PostThreadMessageW(threadId, WM_QUIT, 0, 0);
}
