#pragma once

#include "Model/GatewayInterface/startup_service_if.h"
#include "Model/UseCaseInterface/startup_usecase_if.h"
#include "Utility/logger.h"

#include <QCoroTask>

#include <memory>

// Start with Windows while the keep-running option is on. Remembers whether the entry is
// believed to be registered and touches it only when the wanted state differs; never fails.
class StartupUsecase final : public StartupUsecaseIF {
public:
    StartupUsecase(std::unique_ptr<StartupServicetIF> service, Logger logger);

    QCoro::Task<> init(bool registered) override;
    QCoro::Task<> registerStartupForce() override;
    QCoro::Task<> updateStartup(bool wanted) override;

    bool isRegistered() const override { return _registered; }

private:
    std::unique_ptr<StartupServicetIF> _service;
    Logger _logger;
    bool _registered = false;
};

std::shared_ptr<StartupUsecase> createStartupUsecase(const Logger& logger);
// Registers the process-wide use case under StartupUsecaseIF; called once at start-up.
void setupStartupUsecaseSingleton();
