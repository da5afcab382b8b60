#pragma once

#include "Entity/connection_history_info.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <memory>

// The process's one in-memory copy of the connection history; every change goes through it and
// is then written to the file without being awaited.
class ConnectionHistoryUseCaseIF {
public:
    virtual ~ConnectionHistoryUseCaseIF() = default;

    // What the file holds now; the in-memory copy is not touched.
    virtual QCoro::Task<QList<ConnectionHistoryInfo>> getConnectionHistory() = 0;
    // The copy with the new entry added; the file follows.
    virtual QList<ConnectionHistoryInfo> addConnectionHistoryInfo(const ConnectionHistoryInfo& newInfo) = 0;
    // The copy with the entry's nickname and pin changed; on an unpin (isUnPinned with the entry's
    // former pin) the higher pins move down. The file follows.
    virtual QList<ConnectionHistoryInfo> updateConnectionHistoryList(const ConnectionHistoryInfo& changed,
                                                                     bool isUnPinned = false,
                                                                     int prevPinIndex = 100) = 0;
};

// Gives the process's one history store, loading it on first use; the start-up registers the
// application's own in the service locator.
using ConnectionHistoryUseCaseProvider = std::function<QCoro::Task<std::shared_ptr<ConnectionHistoryUseCaseIF>>()>;
