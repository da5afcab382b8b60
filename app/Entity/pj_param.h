#pragma once

#include "Entity/vexa_utils_param.h"

#include <QString>

#include <memory>

// One projector found by a search. Made once and never changed; it has no value
// equality: two records are the same only when they are one object, so it is
// handed around as PjInfoPtr.
struct PjInfo {
    int id = 0;
    QString ssid;
    QString name;
    // kAccessPointIpAddress (its address on its own access point) when the engine reported none.
    QString ipAddress;
    // Six lower-case two-digit hexadecimal numbers joined by "-".
    QString uniqInfo;
    PjStatus pjStatus = PjStatus::standby;
    SecurityType securityType = SecurityType::none;
    bool needKeyword = false;
    bool isFindManualMode = false;
    bool isFindEasyMode = false;
    bool bNetworkPathWireless = false;
    // The connection-code salt, up to 6 characters.
    QString randomData;
    OtherAppInfo otherAppInfo = OtherAppInfo::none;
    int nDorvVersion = 0;

    bool operator==(const PjInfo&) const = delete;

    // "PjInfo{id: 3, ssid: ..., nDorvVersion: 0}", for log lines.
    QString toString() const;
};

using PjInfoPtr = std::shared_ptr<const PjInfo>;

// The product's is 192.168.88.1; a build may set another (see ZT_PROJECTOR_AP_ADDRESS).
inline const QString kAccessPointIpAddress = QStringLiteral(ZT_PROJECTOR_AP_ADDRESS);
