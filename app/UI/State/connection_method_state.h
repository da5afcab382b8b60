#pragma once

#include "UI/State/published_state.h"

#include <QString>

// By which method the running or last attempt was started. All cases are field-less, so
// equal values are the same value and publishing the current one notifies nobody.
enum class ConnectionMethodState { connectionCode, connectionHistory, ipAddress };

// "ConnectionMethodState.<case>()"; for log lines only.
QString toString(ConnectionMethodState state);

class ConnectionMethodStateNotifier : public PublishedState<ConnectionMethodState> {
public:
    ConnectionMethodStateNotifier() : PublishedState(ConnectionMethodState::connectionCode) {}

    void useConnectionCodeConnection() { setState(ConnectionMethodState::connectionCode); }
    void useConnectionHistoryConnection() { setState(ConnectionMethodState::connectionHistory); }
    void useIPAddressConnection() { setState(ConnectionMethodState::ipAddress); }
};
