#pragma once

#include <QCoroTask>
#include <QString>

// One whole-text file in the per-user application folder. Failures are GeneralException.
class SupportDirectoryIOIF {
public:
    virtual ~SupportDirectoryIOIF() = default;

    // Sets the path once and creates the file empty (with its folders) when missing.
    virtual QCoro::Task<> init(QString fileName) = 0;
    virtual QCoro::Task<QString> readFile() = 0;
    virtual QCoro::Task<> writeFile(QString text) = 0;
    // A failure is only logged.
    virtual QCoro::Task<> deleteFile() = 0;
};
