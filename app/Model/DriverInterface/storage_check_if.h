#pragma once

#include <QCoroTask>
#include <QString>

class StorageCheckIF {
public:
    virtual ~StorageCheckIF() = default;

    // True when the user may still write at least 104,857,600 bytes on the folder's volume;
    // fails when the free space cannot be read.
    virtual QCoro::Task<bool> checkStorage(QString path) = 0;
};
