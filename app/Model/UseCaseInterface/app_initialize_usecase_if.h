#pragma once

#include <QCoroTask>
#include <QString>

// First-run settings access.
class AppInitializeUseCaseIF {
public:
    virtual ~AppInitializeUseCaseIF() = default;

    // True only when the usage survey is allowed (stored flag exactly 1); false on any failure.
    virtual QCoro::Task<bool> getUsageSurveyParam() = 0;
    virtual QCoro::Task<> saveSaveFolderPath(QString path) = 0;
    // Stores the running version; a failure is logged only.
    virtual QCoro::Task<> saveCurrentAppVersion(QString version) = 0;
};
