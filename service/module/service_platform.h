#pragma once

#include <windows.h>
#include <dbt.h>

// The service control manager, event log and thread messages as the service module uses them.
class IServicePlatform {
public:
    virtual ~IServicePlatform() = default;
    // Runs the control dispatcher with one service; false when it cannot connect (the
    // program was not started by the service control manager).
    virtual bool RunDispatcher(const wchar_t* name, LPSERVICE_MAIN_FUNCTIONW serviceMain) = 0;
    virtual SERVICE_STATUS_HANDLE RegisterControlHandler(const wchar_t* name, LPHANDLER_FUNCTION_EX handler) = 0;
    virtual void SetStatus(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS& status) = 0;
    // Volume device-interface arrivals sent to the service; null with the last error set on failure.
    virtual HDEVNOTIFY RegisterVolumeNotification(SERVICE_STATUS_HANDLE handle) = 0;
    virtual void UnregisterNotification(HDEVNOTIFY notification) = 0;
    // One information entry in the event log under `source`; dropped when the source does not register.
    virtual void ReportEvent(const wchar_t* source, const char* text) = 0;
    virtual void WriteLine(const char* text) = 0;
    virtual void PostQuit(DWORD threadId) = 0;
};

class CServicePlatformWin final : public IServicePlatform {
public:
    bool RunDispatcher(const wchar_t* name, LPSERVICE_MAIN_FUNCTIONW serviceMain) override;
    SERVICE_STATUS_HANDLE RegisterControlHandler(const wchar_t* name, LPHANDLER_FUNCTION_EX handler) override;
    void SetStatus(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS& status) override;
    HDEVNOTIFY RegisterVolumeNotification(SERVICE_STATUS_HANDLE handle) override;
    void UnregisterNotification(HDEVNOTIFY notification) override;
    void ReportEvent(const wchar_t* source, const char* text) override;
    void WriteLine(const char* text) override;
    void PostQuit(DWORD threadId) override;
};
