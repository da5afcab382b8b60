#pragma once

#include <QCoroTask>
#include <QString>

// The save location: its stored value, its default and the rule a folder must pass.
class SelectSaveLocationUseCaseIF {
public:
    virtual ~SelectSaveLocationUseCaseIF() = default;

    // "Zelvo Tavlo" under Documents, created when missing; Downloads (or "") when it cannot be.
    virtual QCoro::Task<QString> getAppDefaultFolderPath() = 0;
    // The stored save folder; "" when it cannot be read.
    virtual QCoro::Task<QString> getFolderPath() = 0;
    // Stores the save folder; a failure is swallowed.
    virtual QCoro::Task<> setFolderPath(QString folderPath) = 0;
    // The folder exists, can be listed and written, and its path is short enough.
    virtual QCoro::Task<bool> checkValidFolderPath(QString folderPath) = 0;
};
