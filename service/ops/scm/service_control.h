#pragma once

#include "service_manager.h"

#include <functional>

// Starts, stops and queries services and drivers by name for the service's clients.
// Answers are 1 or 0; a start or stop request that the system refuses counts as 1.
class CServiceControl {
public:
    using Sleeper = std::function<void(DWORD milliseconds)>;

    static constexpr DWORD kPollInterval = 500;
    // How long a start or stop may stay pending before it counts as failed.
    static constexpr DWORD kPendingBound = 30000;

    explicit CServiceControl(ServiceManager& manager, Sleeper sleep = &::Sleep);
    virtual ~CServiceControl() = default;

    // `dependents` 1 starts the stopped dependents first (from the last listed to the first).
    long Start(const std::string& name, long dependents);
    // `dependents` 1 stops the running dependents first.
    long Stop(const std::string& name, long dependents);
    long IsActiveWin32(const std::string& name);
    long IsActiveDriver(const std::string& name);
    long IsActive(const std::string& name, DWORD serviceTypes);

private:
    // A start or a stop: the dependents it moves first, its request and the states it waits through.
    struct Transition {
        DWORD dependentsState;
        bool lastDependentFirst;
        bool (ScmService::*request)();
        DWORD pendingState;
        DWORD wantedState;
    };
    static const Transition kStart;
    static const Transition kStop;

    long Move(const std::string& name, long dependents, const Transition& transition);
    // Polls while the service is in `pendingState`; 1 when it then is in `wantedState`.
    long WaitWhilePending(ScmService& service, DWORD pendingState, DWORD wantedState);

    ServiceManager& m_manager;
    Sleeper m_sleep;
};
