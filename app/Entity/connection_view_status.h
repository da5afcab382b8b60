#pragma once

#include <QString>

// Head of a connection notice; the number of each value is its position and is part of the protocol
// between the engine use case, the connection manager and analytics.
enum class ConnectionViewStatus {
    showPassPhraseInput = 0,
    showKeywordInput = 1,
    showConnectionListDialog = 2,
    showConnectionRestrictionDialog = 3,
    connecting = 4,
    connected = 5,
    canceled = 6,
    disconnected = 7,
    connectionFailed = 8,
    pjNotFound = 9,
    keywordError = 10,
    connectionCodeSearchFailed = 11,
    alreadyConnected = 12,
    wifiChangeFailed = 13,
    internalError = 14,
    dorvVersionError = 15,
};

// "ConnectionViewStatus." and the value's name; for log lines only.
QString toString(ConnectionViewStatus status);
