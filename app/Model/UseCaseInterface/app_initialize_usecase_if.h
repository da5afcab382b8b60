#pragma once

#include <QCoroTask>
#include <QString>

// First-run settings access. The checks never fail: a value that cannot be read leaves its
// page due. The saves never fail either: a failed write is logged and the caller goes on.
class AppInitializeUseCaseIF {
public:
    virtual ~AppInitializeUseCaseIF() = default;

    // True while the privacy statement has not been accepted.
    virtual QCoro::Task<bool> checkPrivacyStatement() = 0;
    // True while the usage-survey question has not been answered.
    virtual QCoro::Task<bool> checkUsageSurveyAnswered() = 0;
    // True while no save folder is stored.
    virtual QCoro::Task<bool> checkSaveFolderPath() = 0;

    virtual QCoro::Task<> savePrivacyStatementVer() = 0;
    virtual QCoro::Task<> saveUsageSurverAnsweredVer() = 0;
    virtual QCoro::Task<> saveUsageSurveyAnsweredParam(bool allowed) = 0;
    virtual QCoro::Task<> saveIsResident(bool keepRunning) = 0;
    virtual QCoro::Task<> saveSaveFolderPath(QString path) = 0;
    // Stores the running version.
    virtual QCoro::Task<> saveCurrentAppVersion(QString version) = 0;

    // True only when the usage survey is allowed (stored flag exactly 1); false on any failure.
    virtual QCoro::Task<bool> getUsageSurveyParam() = 0;
};
