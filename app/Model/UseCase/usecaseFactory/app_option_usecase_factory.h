#pragma once

#include "Model/GatewayInterface/persistence_service_if.h"
#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "Utility/logger.h"

#include <memory>

class AppOptionUsecaseFactory {
public:
    // A use case over the given store, with nothing cached yet.
    static std::shared_ptr<AppOptionUseCaseIF> makeUsecase(std::unique_ptr<PersistenceServiceIF> store,
                                                           Logger logger = Logger("AppOptionUsecase"));
};

// Registers the process-wide option use case under AppOptionUseCaseIF; called once at
// start-up, before any reader.
void setupAppOptionSingleton();
