#pragma once

#include "testing/connection_manager_road.h"
#include "testing/fake_vexa_utils_use_case.h"

// The connection manager over a recorded engine use case instead of the stand-in engine: the
// test sends the notices itself.
class FakeEngineManager : public ConnectionManagerRoad {
public:
    // Builds the manager; its start-up is the test's to run.
    void makeWithFakeEngine()
    {
        auto d = dependencies();
        d.createVexaUtilsUseCase = [this](std::function<void()>) -> std::shared_ptr<VexaUtilsUseCaseInterface> {
            return useCase;
        };
        manager = std::make_unique<ConnectionManager>(dialogs, std::move(d), Logger("manager"));
    }
    // Builds the manager and runs its start-up.
    void startWithFakeEngine()
    {
        makeWithFakeEngine();
        drive(manager->connectionManagerInitialize());
        drive(manager->initialize());
    }
    // Runs the exit and lets the manager go.
    void exit()
    {
        drive(manager->dispose());
        manager.reset();
    }

    static ConnectionNotice noticeOf(ConnectionViewStatus status)
    {
        ConnectionNotice notice;
        notice.status = status;
        return notice;
    }

    std::shared_ptr<FakeVexaUtilsUseCase> useCase = std::make_shared<FakeVexaUtilsUseCase>();
};
