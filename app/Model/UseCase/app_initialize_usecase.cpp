#include "Model/UseCase/app_initialize_usecase.h"

AppInitializeUseCase::AppInitializeUseCase(std::unique_ptr<PersistenceServiceIF> persistenceService, Logger logger)
    : _persistenceService(std::move(persistenceService)), _logger(std::move(logger))
{
}

QCoro::Task<bool> AppInitializeUseCase::getUsageSurveyParam()
{
    try {
        co_return co_await _persistenceService->loadIntDataLocal(QStringLiteral("ResearchUsageSituation")) == 1;
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to read the usage survey setting: ") + e.what());
    }
    co_return false;
}

QCoro::Task<> AppInitializeUseCase::saveSaveFolderPath(QString path)
{
    try {
        co_await _persistenceService->saveStrDataLocal(QStringLiteral("AnnotationFileFolderPath"), path);
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to store the save folder: ") + e.what());
    }
}

QCoro::Task<> AppInitializeUseCase::saveCurrentAppVersion(QString version)
{
    try {
        co_await _persistenceService->saveStrDataLocal(QStringLiteral("CurrentAppVersion"), version);
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to store the application version: ") + e.what());
    }
}
