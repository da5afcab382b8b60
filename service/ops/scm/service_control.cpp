/*
 * Starts and stops services by name, and tells whether a service or driver is active. Start and
 * Stop share Move, which differs only by the Transition table passed in. Move opens a fresh
 * connection to the service manager, optionally moves the service's dependents first, sends the
 * request and then polls through the pending state with the injected sleeper. IsActive lists the
 * active services of the given types and compares their names without case.
 */
#include "service_control.h"

#include "ansi_text.h"

#include <algorithm>
#include <utility>

CServiceControl::CServiceControl(ServiceManager& manager, Sleeper sleep) : m_manager(manager), m_sleep(std::move(sleep))
{
}

// Starting moves the inactive dependents first, in reverse of the order the system lists them.
const CServiceControl::Transition CServiceControl::kStart{.dependentsState = SERVICE_INACTIVE,
                                                          .lastDependentFirst = true,
                                                          .request = &ScmService::Start,
                                                          .pendingState = SERVICE_START_PENDING,
                                                          .wantedState = SERVICE_RUNNING};
// Stopping moves the active dependents first, in the order they are listed.
const CServiceControl::Transition CServiceControl::kStop{.dependentsState = SERVICE_ACTIVE,
                                                         .lastDependentFirst = false,
                                                         .request = &ScmService::Stop,
                                                         .pendingState = SERVICE_STOP_PENDING,
                                                         .wantedState = SERVICE_STOPPED};

long CServiceControl::Start(const std::string& name, long dependents)
{
    return Move(name, dependents, kStart);
}

long CServiceControl::Stop(const std::string& name, long dependents)
{
    return Move(name, dependents, kStop);
}

long CServiceControl::Move(const std::string& name, long dependents, const Transition& transition)
{
    auto connection = m_manager.Connect();
    if (!connection) {
        return 0;
    }
    auto service = connection->OpenService(name);
    if (!service) {
        return 0;
    }
    // Only the value 1 moves dependents; any other value skips them.
    if (dependents == 1) {
        if (auto listed = service->Dependents(transition.dependentsState)) {
            if (transition.lastDependentFirst) {
                std::reverse(listed->begin(), listed->end());
            }
            for (const auto& dependent : *listed) {
                // Each dependent is moved with 0, so only direct dependents are handled, and their
                // results do not change this call's answer.
                Move(dependent, 0, transition);
            }
        }
    }
    // Calls Start or Stop through the member pointer. A refused request returns 1 without waiting.
    if (!(service.get()->*transition.request)()) {
        return 1;
    }
    return WaitWhilePending(*service, transition.pendingState, transition.wantedState);
}

// Checks the bound before each sleep, so a service that stays pending is polled for 60 sleeps of
// 500 ms (30000 ms) and then gives 0. A failed state query ends the loop and gives 0.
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
    // A service that leaves the pending state for any state other than wantedState gives 0.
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
    // Returns 1 on the first name that matches without case; an empty list gives 0.
    for (const auto& candidate : *names) {
        if (ansi_text::EqualsNoCase(candidate, name)) {
            return 1;
        }
    }
    return 0;
}
