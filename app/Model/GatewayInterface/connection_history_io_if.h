#pragma once

#include "Entity/connection_history_info.h"

#include <QCoroTask>
#include <QList>

// The connection history file and its list rules. File failures are logged, never raised:
// a failed read is an empty history.
class ConnectionHistoryIOIF {
public:
    virtual ~ConnectionHistoryIOIF() = default;

    virtual QCoro::Task<> init() = 0;
    virtual QCoro::Task<QList<ConnectionHistoryInfo>> getConnectionHistory() = 0;
    virtual QCoro::Task<> setConnectionHistory(QList<ConnectionHistoryInfo> list) = 0;

    // The list with the new entry first, the same projector's older entries gone, at most one
    // unpinned entry evicted when over the limit, and every index renumbered.
    virtual QList<ConnectionHistoryInfo> addConnectionHistoryInfo(const QList<ConnectionHistoryInfo>& list,
                                                                  const ConnectionHistoryInfo& newInfo) const = 0;
    // The list with nickname and pin taken from the changed entry for the same projector; on an
    // unpin, every pin above prevPinIndex moves down by one.
    virtual QList<ConnectionHistoryInfo> updateConnectionHistoryList(const QList<ConnectionHistoryInfo>& list,
                                                                     const ConnectionHistoryInfo& changed,
                                                                     bool isUnPinned, int prevPinIndex) const = 0;
};
