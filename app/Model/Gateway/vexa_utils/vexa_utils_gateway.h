/*
 * Declares the gateway that puts the engine driver behind VexaUtilsGatewayInterface. It owns its
 * driver, the handler set it reports engine events to, and a logger. The four private on* methods
 * receive the engine callbacks registered in initialize. _isSearching, read through isSearching,
 * is the only state kept between calls.
 */
#pragma once

#include "Model/DriverInterface/vexa_utils_driver_interface.h"
#include "Model/GatewayInterface/vexa_utils_gateway_interface.h"
#include "Utility/logger.h"

#include <memory>

class VexaUtilsGateway : public VexaUtilsGatewayInterface {
public:
    VexaUtilsGateway(std::unique_ptr<VexaUtilsDriverInterface> driver, VexaUtilsGatewayHandlers handlers,
                     Logger logger);

    std::int32_t initialize(const QString& locale) override;
    std::int32_t uninitialize() override;
    bool isNeedFirewallSetting() override;
    std::int32_t setFirewallSetting() override;
    std::int32_t recoveryFirewallSetting() override;
    bool isWifiAvailable() override;
    std::int32_t startAutoSearch(bool onlyManualSearch) override;
    std::int32_t startManualSearch(const QString& ipAddress) override;
    std::int32_t stopSearch() override;
    bool isSearching() const override { return _isSearching; }
    std::int32_t startConnectPreSearch(const PjInfo& pjInfo, const ConnectPreSearchInfo& info) override;
    std::int32_t startConnect(const PjInfo& pjInfo, const ConnectInfo& info, bool isCancelRequested) override;
    std::int32_t startDisconnect() override;
    void disconnectWLAN() override;
    std::int32_t setScreenSharingOnconnect(bool value) override;
    std::int32_t setProjectionStatus(ProjectionStatus status) override;
    std::int32_t setProjectionBand(BandwidthControl band) override;

private:
    void onSearchEnd(std::int32_t result);
    /* Takes a record owned by the engine. It copies the record, returns it to the engine, then
       hands the copy on. */
    void onPjInfoFound(NativePjInfo* native);
    void onConnectFailed(std::int32_t reason, std::int32_t detail);
    void onDisconnected(std::int32_t reason);

    std::unique_ptr<VexaUtilsDriverInterface> _driver;
    VexaUtilsGatewayHandlers _handlers;
    Logger _logger;
    /* Set by a search start returning 0; cleared only by an in-range search end. */
    bool _isSearching = false;
};
