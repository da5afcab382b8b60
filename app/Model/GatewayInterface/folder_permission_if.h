#pragma once

#include <QString>

// Whether the application may keep its files in a folder.
class FolderPermissionIF {
public:
    virtual ~FolderPermissionIF() = default;

    // True when the folder exists, can be listed, and a file can be written into it and
    // deleted again.
    virtual bool checkFolderAccess(const QString& path) = 0;
};
