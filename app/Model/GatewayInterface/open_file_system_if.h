#pragma once

#include <QCoroTask>
#include <QString>

// Shows a folder in the desktop's file manager.
class OpenFileSystemIF {
public:
    virtual ~OpenFileSystemIF() = default;

    // True when the file manager reported success; waits until it has ended.
    virtual QCoro::Task<bool> openFileSystem(QString path) = 0;
};
