#include "service_control.h"

#include "ansi_text.h"

#include <utility>

CServiceControl::CServiceControl(ServiceManager& manager, Sleeper sleep) : m_manager(manager), m_sleep(std::move(sleep))
{
}

long CServiceControl::Start(const std::string& name, long dependents)
{
    auto connection = m_manager.Connect();
    if (!connection) {
        return 0;
    }
    auto service = connection->OpenService(name);
    if (!service) {
        return 0;
    }
    if (dependents == 1) {
        if (auto listed = service->Dependents(SERVICE_INACTIVE)) {
            for (auto it = listed->rbegin(); it != listed->rend(); ++it) {
                Start(*it, 0);
            }
        }
    }
    if (!service->Start()) {
        return 1;
    }
    return WaitWhilePending(*service, SERVICE_START_PENDING, SERVICE_RUNNING);
}

long CServiceControl::Stop(const std::string& name, long dependents)
{
    auto connection = m_manager.Connect();
    if (!connection) {
        return 0;
    }
    auto service = connection->OpenService(name);
    if (!service) {
        return 0;
    }
    if (dependents == 1) {
        if (auto listed = service->Dependents(SERVICE_ACTIVE)) {
            for (const auto& dependent : *listed) {
                Stop(dependent, 0);
            }
        }
    }
    if (!service->Stop()) {
        return 1;
    }
    return WaitWhilePending(*service, SERVICE_STOP_PENDING, SERVICE_STOPPED);
}

long CServiceControl::WaitWhilePending(ScmService& service, DWORD pendingState, DWORD wantedState)
{
    auto state = service.QueryState();
    DWORD waited = 0;
    while (state && *state == pendingState) {
        if (waited >= kPendingBound) {
            return 0;
        }
        m_sleep(kPollInterval);
        waited += kPollInterval;
        state = service.QueryState();
    }
    return (state && *state == wantedState) ? 1 : 0;
}

long CServiceControl::IsActiveWin32(const std::string& name)
{
    return IsActive(name, SERVICE_WIN32);
}

long CServiceControl::IsActiveDriver(const std::string& name)
{
    return IsActive(name, SERVICE_DRIVER);
}

long CServiceControl::IsActive(const std::string& name, DWORD serviceTypes)
{
    auto connection = m_manager.Connect();
    if (!connection) {
        return 0;
    }
    const auto names = connection->ActiveServiceNames(serviceTypes);
    if (!names) {
        return 0;
    }
    for (const auto& candidate : *names) {
        if (ansi_text::EqualsNoCase(candidate, name)) {
            return 1;
        }
    }
    return 0;
}
