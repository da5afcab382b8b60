#pragma once

#include "Entity/connection_history_info.h"

#include <QCoroTask>
#include <QList>

// The file connection_history.json and the list rules of the history.
class ConnectionHistoryIOIF {
public:
    virtual ~ConnectionHistoryIOIF() = default;

    // Binds the file (created empty when missing); a failure is only logged.
    virtual QCoro::Task<> init() = 0;
    // The stored list; empty on any read or parse failure.
    virtual QCoro::Task<QList<ConnectionHistoryInfo>> getConnectionHistory() = 0;
    // Writes the whole list; a failure is only logged.
    virtual QCoro::Task<> setConnectionHistory(QList<ConnectionHistoryInfo> list) = 0;

    // The new entry first, the same projector's earlier entries gone, at most one
    // oldest unpinned entry dropped beyond the maximum, indexes renumbered.
    virtual QList<ConnectionHistoryInfo> addConnectionHistoryInfo(const QList<ConnectionHistoryInfo>& list,
                                                                  const ConnectionHistoryInfo& entry) const = 0;
    // Nickname and pin taken over by the same projector's entries; with isUnPinned
    // every pin above prevPinIndex moves down by one.
    virtual QList<ConnectionHistoryInfo> updateConnectionHistoryList(const QList<ConnectionHistoryInfo>& list,
                                                                     const ConnectionHistoryInfo& changed,
                                                                     bool isUnPinned, int prevPinIndex) const = 0;
};
