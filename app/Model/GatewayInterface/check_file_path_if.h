#pragma once

#include <QString>

// Whether a save folder's path is short enough.
class CheckFilePathIF {
public:
    virtual ~CheckFilePathIF() = default;

    virtual bool checkFilePath(const QString& path) = 0;
};
