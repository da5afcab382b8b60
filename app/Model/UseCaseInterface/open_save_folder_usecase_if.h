#pragma once

#include <QCoroTask>
#include <QString>

// Opens today's save folder (with the tag, when one is set) in the file manager, or the base
// folder while that folder does not exist.
class OpenSaveFolderUseCaseIF {
public:
    virtual ~OpenSaveFolderUseCaseIF() = default;

    virtual QCoro::Task<> openFolder(QString date, QString tag) = 0;
};
