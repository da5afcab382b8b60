#pragma once

#include <QCoroTask>
#include <QString>

class SelectSaveLocationUseCaseIF {
public:
    virtual ~SelectSaveLocationUseCaseIF() = default;

    // "Zelvo Tavlo" under Documents, created when missing; Downloads (or "") when it cannot be.
    virtual QCoro::Task<QString> getAppDefaultFolderPath() = 0;
};
