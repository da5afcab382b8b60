#pragma once

#include <QString>

// The method of a connect request; a parked request carries it.
enum class ConnectionMethod {
    connectionCode = 0,
    history = 1,
    ipAddress = 2,
};

// "ConnectionMethod." and the value's name; for log lines only.
QString toString(ConnectionMethod method);
