/*
 * Implements the installer's view of the service control manager with the Win32 service API. Each
 * method opens its own manager connection and service handle. ScHandle closes both on every return
 * path, so no handle outlives a call.
 */
#include "service_manager_port.h"

namespace {

// Owns one SC_HANDLE; copying is deleted so each handle is closed exactly once.
class ScHandle {
public:
    explicit ScHandle(SC_HANDLE handle) : m_handle(handle) {}
    ~ScHandle()
    {
        if (m_handle != nullptr)
            CloseServiceHandle(m_handle);
    }
    ScHandle(const ScHandle&) = delete;
    ScHandle& operator=(const ScHandle&) = delete;
    SC_HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    SC_HANDLE m_handle;
};

} // namespace

bool CServiceManagerWin::Exists(const wchar_t* name)
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager)
        return false;
    ScHandle service(OpenServiceW(manager.get(), name, SERVICE_QUERY_CONFIG));
    return static_cast<bool>(service);
}

bool CServiceManagerWin::IsGone(const wchar_t* name)
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager)
        return false;
    ScHandle service(OpenServiceW(manager.get(), name, SERVICE_QUERY_STATUS));
    // GetLastError is read before the ScHandle destructors run CloseServiceHandle. Only
    // ERROR_SERVICE_DOES_NOT_EXIST counts as gone: a service still marked for deletion, a denied
    // open or a failed manager connection all answer false, so the installer keeps polling until
    // its timeout.
    return !service && GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
}

IServiceManagerPort::CreateResult CServiceManagerWin::CreateAndStart(const wchar_t* name,
                                                                     const wchar_t* quotedProgramPath,
                                                                     const wchar_t* description)
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager)
        return CreateResult::Failed;
    // The display name equals the service name, and the null account makes it LocalSystem. The
    // dependency list is a double-NUL-terminated multi-string holding only RPCSS.
    ScHandle service(CreateServiceW(
        manager.get(), name, name, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS,
        SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, quotedProgramPath, nullptr, nullptr, L"RPCSS\0", nullptr, nullptr));
    if (!service)
        return CreateResult::Failed;
    // A failed start leaves the created service installed; CreatedNotStarted lets the caller tell
    // this apart from a failed creation.
    if (!StartServiceW(service.get(), 0, nullptr))
        return CreateResult::CreatedNotStarted;
    SERVICE_DESCRIPTIONW text{const_cast<wchar_t*>(description)};
    // Its result is ignored, so a failure to set the description still answers Started.
    ChangeServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION, &text);
    return CreateResult::Started;
}

bool CServiceManagerWin::StopAndDelete(const wchar_t* name)
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager)
        return false;
    ScHandle service(OpenServiceW(manager.get(), name, SERVICE_STOP | DELETE));
    if (!service)
        return false;
    SERVICE_STATUS status{};
    // The stop result is ignored: deletion goes ahead whether the service was running, stopping or
    // already stopped.
    ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
    return DeleteService(service.get()) != FALSE;
}
