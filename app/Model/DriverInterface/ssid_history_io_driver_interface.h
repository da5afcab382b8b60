#pragma once

#include <QCoroTask>
#include <QString>

// The access points whose passphrase the engine saved, one SSID per line. Failures
// are logged, never thrown: an unreadable history counts as "not remembered".
class SSIDHistoryIODriverInterface {
public:
    virtual ~SSIDHistoryIODriverInterface() = default;

    // True when one line equals the SSID exactly (letter case included).
    virtual QCoro::Task<bool> checkContainsSSID(QString ssid) = 0;
    // Appends the SSID and a line feed unless it is already there.
    virtual QCoro::Task<> addSSID(QString ssid) = 0;
};
