#pragma once

#include "Model/GatewayInterface/persistence_service_if.h"
#include "Model/UseCaseInterface/app_initialize_usecase_if.h"
#include "Utility/logger.h"

#include <memory>

class AppInitializeUseCase : public AppInitializeUseCaseIF {
public:
    AppInitializeUseCase(std::unique_ptr<PersistenceServiceIF> persistenceService, Logger logger);

    QCoro::Task<bool> getUsageSurveyParam() override;
    QCoro::Task<> saveSaveFolderPath(QString path) override;
    QCoro::Task<> saveCurrentAppVersion(QString version) override;

private:
    std::unique_ptr<PersistenceServiceIF> _persistenceService;
    Logger _logger;
};
