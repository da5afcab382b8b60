#pragma once

#include "Entity/connection_history_info.h"

#include <QString>

// The state of one history row.
enum class ConnectionListState {
    disconnecting = 0,
    disconnected = 1,
    connecting = 2,
    connected = 3,
    canceling = 4,
    canceled = 5,
    connectionFailed = 6,
    // Never set; a row view shows it like connectionFailed.
    pjNotFound = 7,
};

// "ConnectionListState." and the value's name, for log lines.
QString toString(ConnectionListState state);

// One row of the history list: its id, the stored entry it shows and its own state.
struct ManagedConnectionInfo {
    // Unique among the rows and never changed; not the entry's index.
    int index = 0;
    ConnectionHistoryInfo connectionHistoryInfo;
    ConnectionListState connectionState = ConnectionListState::disconnected;
    // The failure shown under the row; empty otherwise.
    QString errrorMessage;

    bool operator==(const ManagedConnectionInfo&) const = default;

    ManagedConnectionInfo copyWith(std::optional<ConnectionHistoryInfo> info = {},
                                   std::optional<ConnectionListState> state = {},
                                   std::optional<QString> message = {}) const;
    // For log lines.
    QString toString() const;
};
