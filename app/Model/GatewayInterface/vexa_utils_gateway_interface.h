#pragma once

#include "Entity/app_option.h"
#include "Entity/connection_param.h"
#include "Entity/pj_param.h"
#include "Entity/vexa_utils_param.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// What the gateway hands on from the engine, on the application's event loop, one
// event at a time. An engine number outside its enumeration drops the event.
struct VexaUtilsGatewayHandlers {
    std::function<void(SearchResult)> searchEnd;
    std::function<void(PjInfoPtr)> pjInfoFound;
    std::function<void()> connected;
    // The detail code is the engine's, passed on unchanged.
    std::function<void(ConnectFailedReason, std::int32_t detail)> connectFailed;
    std::function<void(DisconnectReason)> disconnected;
    std::function<void()> notifySuspendOS;
};

// The engine library in the system's types: enumerations instead of numbers,
// PjInfo instead of native records, and the fixed call sequences.
class VexaUtilsGatewayInterface {
public:
    virtual ~VexaUtilsGatewayInterface() = default;

    // The engine's result unchanged (an InitializeResult id when 0 or more); the
    // listeners are registered only when it is 0 or more.
    virtual std::int32_t initialize(const QString& locale) = 0;
    // Clears both listeners, then uninitialises the engine; its result.
    virtual std::int32_t uninitialize() = 0;

    virtual bool isNeedFirewallSetting() = 0;
    // 0, or a failure number.
    virtual std::int32_t setFirewallSetting() = 0;
    // 0 when the firewall was restored.
    virtual std::int32_t recoveryFirewallSetting() = 0;
    // Wi-Fi is on: the engine answered 0 with the power bit of value 2 set.
    virtual bool isWifiAvailable() = 0;

    // 0: a search started and one search end will follow.
    virtual std::int32_t startAutoSearch(bool onlyManualSearch) = 0;
    virtual std::int32_t startManualSearch(const QString& ipAddress) = 0;
    virtual std::int32_t stopSearch() = 0;
    // A search started above has not yet ended.
    virtual bool isSearching() const = 0;

    // Joins the projector's own access point (always in easy mode).
    virtual std::int32_t startConnectPreSearch(const PjInfo& pjInfo, const ConnectPreSearchInfo& info) = 0;
    // Encryption, audio transfer and the interactive pen on, screen sharing on
    // connect off when a cancel is pending, then the connect command; its result.
    virtual std::int32_t startConnect(const PjInfo& pjInfo, const ConnectInfo& info, bool isCancelRequested) = 0;
    // 0: a disconnected event will follow.
    virtual std::int32_t startDisconnect() = 0;
    // The PC leaves the projector's access point.
    virtual void disconnectWLAN() = 0;

    virtual std::int32_t setScreenSharingOnconnect(bool value) = 0;
    virtual std::int32_t setProjectionStatus(ProjectionStatus status) = 0;
    virtual std::int32_t setProjectionBand(BandwidthControl band) = 0;
};

// Builds a gateway around the given handlers; throws when the engine library
// cannot be opened. Use cases take one so tests can hand in a fake.
using VexaUtilsGatewayCreator =
    std::function<std::unique_ptr<VexaUtilsGatewayInterface>(VexaUtilsGatewayHandlers handlers)>;
