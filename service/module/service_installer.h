#pragma once

#include "service_manager_port.h"

#include <functional>

// Creates and removes the installed service. Removal runs the per-user clean-up once the
// service is deleted.
class CServiceInstaller {
public:
    using SleepFunction = void (*)(DWORD milliseconds);
    // How long a removal waits for a service marked for deletion to disappear.
    static constexpr DWORD kDeletionWaitMs = 10000;
    static constexpr DWORD kDeletionPollMs = 100;

    CServiceInstaller(IServiceManagerPort& manager, const wchar_t* serviceName, std::function<void()> afterRemoval,
                      SleepFunction sleep = &::Sleep);

    BOOL IsInstalled();
    // TRUE when the service was installed already or was created and started.
    BOOL InstallService(const wchar_t* programPath);
    // TRUE when no service was installed or it was deleted.
    BOOL UninstallService();

private:
    IServiceManagerPort& m_manager;
    const wchar_t* m_serviceName;
    std::function<void()> m_afterRemoval;
    SleepFunction m_sleep;
};
