/*
 * Reads and writes the first-run settings through the persistence service: whether the privacy
 * statement and the usage survey still have to be asked, whether a save folder is set, and the
 * answers given. Every check and every save catches std::exception, so a storage failure never
 * reaches the caller. A version check that fails counts as still due, a failed save is only
 * logged, and a failed survey read gives false. The calls do not depend on each other; each one
 * awaits a single keyed read or write of the service.
 */
#include "Model/UseCase/app_initialize_usecase.h"

#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/GatewayInterface/setting_values.h"

namespace {

// The version of the privacy statement and of the survey question this build asks for.
constexpr qint64 kAnsweredVersion = 1;

} // namespace

AppInitializeUseCase::AppInitializeUseCase(std::unique_ptr<PersistenceServiceIF> persistenceService, Logger logger)
    : _persistenceService(std::move(persistenceService)), _logger(std::move(logger))
{
}

// Shared by the three checks. The exception type decides only the log level; the check's answer is
// the same either way.
void AppInitializeUseCase::logCheckFailure(const char* name, const std::exception& e) const
{
    const std::string line = std::string(name) + " not read: " + e.what();
    // A missing value or key is what a first run looks like.
    if (dynamic_cast<const KeyNotFound*>(&e) || dynamic_cast<const PathNotFound*>(&e))
        _logger.debug(line);
    else
        _logger.error(line);
}

QCoro::Task<bool> AppInitializeUseCase::isVersionDue(const char* name)
{
    try {
        const quint32 version = co_await _persistenceService->loadIntDataLocal(QString::fromLatin1(name));
        // Any non-zero stored value counts as answered, not only kAnsweredVersion; a stored 1 or 2
        // both give false.
        co_return version == 0;
    } catch (const std::exception& e) {
        logCheckFailure(name, e);
    }
    // Reached only after a caught failure, so an unreadable version makes the question come up
    // again.
    co_return true;
}

QCoro::Task<bool> AppInitializeUseCase::checkPrivacyStatement()
{
    return isVersionDue(SettingValue::kLastCheckedPrivacyStatementVersion);
}

QCoro::Task<bool> AppInitializeUseCase::checkUsageSurveyAnswered()
{
    return isVersionDue(SettingValue::kLastResearchUsageSituationVersion);
}

QCoro::Task<bool> AppInitializeUseCase::checkSaveFolderPath()
{
    try {
        const QString path = co_await _persistenceService->loadStrDataLocal(
            QString::fromLatin1(SettingValue::kAnnotationFileFolderPath));
        // An empty stored path counts as not chosen, the same as a missing key.
        co_return path.isEmpty();
    } catch (const std::exception& e) {
        logCheckFailure(SettingValue::kAnnotationFileFolderPath, e);
    }
    co_return true;
}

QCoro::Task<> AppInitializeUseCase::saveInt(const char* name, qint64 value)
{
    try {
        co_await _persistenceService->saveIntDataLocal(QString::fromLatin1(name), value);
    } catch (const std::exception& e) {
        // Logged and swallowed, so a caller awaiting a save cannot tell that it failed.
        _logger.error(std::string("Failed to store ") + name + ": " + e.what());
    }
}

QCoro::Task<> AppInitializeUseCase::saveStr(const char* name, QString value)
{
    try {
        co_await _persistenceService->saveStrDataLocal(QString::fromLatin1(name), value);
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to store ") + name + ": " + e.what());
    }
}

QCoro::Task<> AppInitializeUseCase::savePrivacyStatementVer()
{
    // Stores kAnsweredVersion (1), which isVersionDue later reads as answered because it is not 0.
    return saveInt(SettingValue::kLastCheckedPrivacyStatementVersion, kAnsweredVersion);
}

QCoro::Task<> AppInitializeUseCase::saveUsageSurverAnsweredVer()
{
    return saveInt(SettingValue::kLastResearchUsageSituationVersion, kAnsweredVersion);
}

QCoro::Task<> AppInitializeUseCase::saveUsageSurveyAnsweredParam(bool allowed)
{
    // Stored as 1 or 0. getUsageSurveyParam counts only 1 as allowed.
    return saveInt(SettingValue::kResearchUsageSituation, allowed ? 1 : 0);
}

QCoro::Task<> AppInitializeUseCase::saveIsResident(bool keepRunning)
{
    return saveInt(SettingValue::kResidentApp, keepRunning ? 1 : 0);
}

QCoro::Task<> AppInitializeUseCase::saveSaveFolderPath(QString path)
{
    return saveStr(SettingValue::kAnnotationFileFolderPath, std::move(path));
}

QCoro::Task<> AppInitializeUseCase::saveCurrentAppVersion(QString version)
{
    return saveStr(SettingValue::kCurrentAppVersion, std::move(version));
}

QCoro::Task<bool> AppInitializeUseCase::getUsageSurveyParam()
{
    try {
        const quint32 value =
            co_await _persistenceService->loadIntDataLocal(QString::fromLatin1(SettingValue::kResearchUsageSituation));
        // Only exactly 1 means allowed. A 0 or any other number gives false here, and a failed
        // read gives false below.
        co_return value == 1;
    } catch (const std::exception& e) {
        _logger.error(std::string("Failed to read the usage survey setting: ") + e.what());
    }
    co_return false;
}
