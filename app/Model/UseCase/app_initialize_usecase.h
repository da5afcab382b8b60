/*
 * Declares the first-run use case. It owns the persistence service it is handed, together with a
 * logger, and turns each check or save into one keyed read or write of a setting. Failures are
 * logged instead of thrown.
 */
#pragma once

#include "Model/GatewayInterface/persistence_service_if.h"
#include "Model/UseCaseInterface/app_initialize_usecase_if.h"
#include "Utility/logger.h"

#include <memory>

class AppInitializeUseCase : public AppInitializeUseCaseIF {
public:
    AppInitializeUseCase(std::unique_ptr<PersistenceServiceIF> persistenceService, Logger logger);

    QCoro::Task<bool> checkPrivacyStatement() override;
    QCoro::Task<bool> checkUsageSurveyAnswered() override;
    QCoro::Task<bool> checkSaveFolderPath() override;
    QCoro::Task<> savePrivacyStatementVer() override;
    QCoro::Task<> saveUsageSurverAnsweredVer() override;
    QCoro::Task<> saveUsageSurveyAnsweredParam(bool allowed) override;
    QCoro::Task<> saveIsResident(bool keepRunning) override;
    QCoro::Task<> saveSaveFolderPath(QString path) override;
    QCoro::Task<> saveCurrentAppVersion(QString version) override;
    QCoro::Task<bool> getUsageSurveyParam() override;

private:
    // True while the stored version is missing, unreadable or 0.
    QCoro::Task<bool> isVersionDue(const char* name);
    // Each of these writes one integer or string setting under the given key, then logs and
    // swallows any std::exception.
    QCoro::Task<> saveInt(const char* name, qint64 value);
    QCoro::Task<> saveStr(const char* name, QString value);
    void logCheckFailure(const char* name, const std::exception& e) const;

    std::unique_ptr<PersistenceServiceIF> _persistenceService;
    Logger _logger;
};
