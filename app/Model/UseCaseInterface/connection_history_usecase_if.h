#pragma once

#include "Entity/connection_history_info.h"

#include <QCoroTask>
#include <QList>

// The single in-memory copy of the connection history; every change writes it whole.
class ConnectionHistoryUseCaseIF {
public:
    virtual ~ConnectionHistoryUseCaseIF() = default;

    // Reads the file again for the caller; the in-memory copy is not touched.
    virtual QCoro::Task<QList<ConnectionHistoryInfo>> getConnectionHistory() = 0;
    // Both return the new list at once; the file follows in the order of the changes.
    virtual QList<ConnectionHistoryInfo> addConnectionHistoryInfo(const ConnectionHistoryInfo& entry) = 0;
    virtual QList<ConnectionHistoryInfo> updateConnectionHistoryList(const ConnectionHistoryInfo& changed,
                                                                     bool isUnPinned = false,
                                                                     int prevPinIndex = 100) = 0;
};
