/*
 * Adapts the engine driver to the application. Calls pass through to the driver, with outgoing
 * records converted into zero-filled native structs. Engine callbacks come back through listeners
 * registered in initialize: numbers are checked against the application enums, out-of-range values
 * are logged and dropped, and valid events go to the optional handlers. The only state kept is
 * whether a search is running. A start returning 0 sets it, and a valid search end clears it.
 */
#include "Model/Gateway/vexa_utils/vexa_utils_gateway.h"

#include "Model/Gateway/vexa_utils/vexa_utils_record_converter.h"

namespace {

// Bit value 2 of the power status means the Wi-Fi radio is on. For example, status 3 has it and
// status 1 does not.
constexpr std::int32_t kWifiPowerOnBit = 2;

} // namespace

// Takes sole ownership of the driver. Any handler may be empty, and each one is checked before it
// is called.
VexaUtilsGateway::VexaUtilsGateway(std::unique_ptr<VexaUtilsDriverInterface> driver, VexaUtilsGatewayHandlers handlers,
                                   Logger logger)
    : _driver(std::move(driver)), _handlers(std::move(handlers)), _logger(std::move(logger))
{
}

// Listeners are registered only after a non-negative engine result; a negative one is returned
// with nothing registered. Each callback captures this, and uninitialize clears them.
std::int32_t VexaUtilsGateway::initialize(const QString& locale)
{
    std::int32_t result = _driver->initialize(locale);
    if (result < 0)
        return result;
    // Callbacks are listed by position: search end, then projector found.
    _driver->setSearchEventListener({
        [this](std::int32_t r) { onSearchEnd(r); },
        [this](NativePjInfo* native) { onPjInfoFound(native); },
    });
    // Callbacks are listed by position: connected, connect failed, disconnected, two events that
    // are ignored, then suspend.
    _driver->setConnectEventListener({
        [this] {
            if (_handlers.connected)
                _handlers.connected();
        },
        [this](std::int32_t reason, std::int32_t detail) { onConnectFailed(reason, detail); },
        [this](std::int32_t reason) { onDisconnected(reason); },
        [] {},
        [] {},
        [this] {
            if (_handlers.notifySuspendOS)
                _handlers.notifySuspendOS();
        },
    });
    return result;
}

std::int32_t VexaUtilsGateway::uninitialize()
{
    // Both listeners are cleared before the engine is uninitialized. The engine's result is
    // returned unchanged.
    _driver->clearSearchEventListener();
    _driver->clearConnectEventListener();
    return _driver->uninitialize();
}

bool VexaUtilsGateway::isNeedFirewallSetting()
{
    return _driver->isNeedFirewallSetting();
}

std::int32_t VexaUtilsGateway::setFirewallSetting()
{
    return _driver->setFirewallSetting();
}

std::int32_t VexaUtilsGateway::recoveryFirewallSetting()
{
    return _driver->recoveryFirewallSetting();
}

bool VexaUtilsGateway::isWifiAvailable()
{
    // Starts at 0, so a read that leaves it untouched reports off. The read must also return
    // exactly 0.
    std::int32_t status = 0;
    return _driver->getWLANPowerStatus(status) == 0 && (status & kWifiPowerOnBit) != 0;
}

std::int32_t VexaUtilsGateway::startAutoSearch(bool onlyManualSearch)
{
    std::int32_t result = _driver->startAutoSearch(onlyManualSearch);
    // Only an exact 0 counts as a running search; negative and positive results leave the flag as
    // it was.
    if (result == 0)
        _isSearching = true;
    return result;
}

std::int32_t VexaUtilsGateway::startManualSearch(const QString& ipAddress)
{
    std::int32_t result = _driver->startManualSearch(ipAddress);
    if (result == 0)
        _isSearching = true;
    return result;
}

// Does not clear _isSearching; the flag stays set until an in-range search end arrives.
std::int32_t VexaUtilsGateway::stopSearch()
{
    return _driver->stopSearch();
}

std::int32_t VexaUtilsGateway::startConnectPreSearch(const PjInfo& pjInfo, const ConnectPreSearchInfo& info)
{
    // Both native records are owned here and live until the driver call returns. The searching
    // flag is not touched.
    auto nativePjInfo = nativePjInfoFrom(pjInfo);
    auto nativeInfo = nativeConnectPreSearchInfoFrom(info);
    return _driver->startConnectPreSearch(nativePjInfo.get(), nativeInfo.get());
}

std::int32_t VexaUtilsGateway::startConnect(const PjInfo& pjInfo, const ConnectInfo& info, bool isCancelRequested)
{
    // These three are enabled before every connect, and their results are ignored.
    _driver->setEncryption();
    _driver->setAudioTransfer();
    _driver->setUseInteractivePen();
    // Sharing is only ever switched off here, never on. The setting from setScreenSharingOnconnect
    // applies otherwise.
    if (isCancelRequested)
        _driver->setScreenSharingOnConnect(false);
    auto nativePjInfo = nativePjInfoFrom(pjInfo);
    auto nativeInfo = nativeConnectInfoFrom(info);
    return _driver->startConnect(nativePjInfo.get(), nativeInfo.get());
}

std::int32_t VexaUtilsGateway::startDisconnect()
{
    return _driver->startDisconnect();
}

void VexaUtilsGateway::disconnectWLAN()
{
    _driver->disconnectWLAN();
}

std::int32_t VexaUtilsGateway::setScreenSharingOnconnect(bool value)
{
    return _driver->setScreenSharingOnConnect(value);
}

std::int32_t VexaUtilsGateway::setProjectionStatus(ProjectionStatus status)
{
    return _driver->setProjectionStatus(engineEnumIndex(status));
}

std::int32_t VexaUtilsGateway::setProjectionBand(BandwidthControl band)
{
    // Sends the enum's underlying value; the tests expect this to equal its position, for example
    // mbps25 as 8.
    return _driver->setProjectionBand(static_cast<std::int32_t>(band));
}

void VexaUtilsGateway::onSearchEnd(std::int32_t result)
{
    // An out-of-range result is logged and dropped without clearing _isSearching, so a bad end
    // never stops a search.
    auto value = engineEnumFromIndex<SearchResult>(result);
    if (!value) {
        _logger.error("Search end out of range: " + std::to_string(result));
        return;
    }
    _isSearching = false;
    if (_handlers.searchEnd)
        _handlers.searchEnd(*value);
}

void VexaUtilsGateway::onPjInfoFound(NativePjInfo* native)
{
    // Stays empty for a null record or a failed conversion, and then no handler is called.
    PjInfoPtr pjInfo;
    try {
        if (native)
            pjInfo = pjInfoFromNative(*native);
    } catch (const std::exception& e) {
        // The converter throws std::out_of_range for a bad pjStatus, securityType or otherAppInfo.
        // It is logged here so the record is still returned.
        _logger.error(std::string("CallbackSearchPjInfo Other Error: ") + e.what());
    }
    // Every record goes back to the engine exactly once, copied or not.
    _driver->deletePjInfo(native);
    // The handler runs only after the delete. It gets a shared copy that is independent of the
    // freed record.
    if (pjInfo && _handlers.pjInfoFound)
        _handlers.pjInfoFound(pjInfo);
}

void VexaUtilsGateway::onConnectFailed(std::int32_t reason, std::int32_t detail)
{
    // The detail code is forwarded unchanged, even when negative; only the reason is
    // range-checked.
    auto value = engineEnumFromIndex<ConnectFailedReason>(reason);
    if (!value) {
        _logger.error("Connect failed reason out of range: " + std::to_string(reason));
        return;
    }
    if (_handlers.connectFailed)
        _handlers.connectFailed(*value, detail);
}

void VexaUtilsGateway::onDisconnected(std::int32_t reason)
{
    // Out-of-range reasons are logged and not forwarded.
    auto value = engineEnumFromIndex<DisconnectReason>(reason);
    if (!value) {
        _logger.error("Disconnect reason out of range: " + std::to_string(reason));
        return;
    }
    if (_handlers.disconnected)
        _handlers.disconnected(*value);
}
