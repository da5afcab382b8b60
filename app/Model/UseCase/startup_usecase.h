#pragma once

#include "Model/GatewayInterface/startup_service_if.h"
#include "Utility/logger.h"

#include <QCoroTask>

#include <memory>

// Start with Windows while the keep-running option is on. Remembers whether the entry is
// believed to be registered and touches it only when the wanted state differs; never fails.
class StartupUsecase {
public:
    StartupUsecase(std::unique_ptr<StartupServicetIF> service, Logger logger);

    QCoro::Task<> init(bool registered);
    QCoro::Task<> registerStartupForce();
    QCoro::Task<> updateStartup(bool wanted);

    bool isRegistered() const { return _registered; }

private:
    std::unique_ptr<StartupServicetIF> _service;
    Logger _logger;
    bool _registered = false;
};

std::shared_ptr<StartupUsecase> createStartupUsecase(const Logger& logger);
// Registers the process-wide use case under StartupUsecase; called once at start-up.
void setupStartupUsecaseSingleton();
