#pragma once

#include <QString>

// Reason of a failed connection as reported to analytics, in index order.
enum class ConnectFailedStatusGA {
    internal,
    connectionCodeSearchFailed,
    pjNotFound,
    otherUserConnected,
    versionError,
    keywordError,
    wifiChangeFailed,
    wifiChangeCanceled,
    searchFailed,
    searchFailedWhenWirelessManualMode,
    linkupErrorAfterWiFiChanged,
    other,
};

// The label the ConnectionFailed event carries; chosen by index, anything above 10 is "Other".
QString connectFailedLabel(ConnectFailedStatusGA status);
QString toString(ConnectFailedStatusGA status);
