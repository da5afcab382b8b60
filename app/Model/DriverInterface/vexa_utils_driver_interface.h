#pragma once

#include "krv_engn/vexa_utils_native.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

// The engine library failed: it cannot be opened, or an export is missing.
class VexaUtilsDriverError : public std::runtime_error {
public:
    enum class Kind { libraryNotFound, exportNotFound };
    VexaUtilsDriverError(Kind kind, const std::string& message) : std::runtime_error(message), _kind(kind) {}
    Kind kind() const { return _kind; }

private:
    Kind _kind;
};

// Handlers of the engine's events. They run on the application's event loop, in
// the order in which the engine made its calls; the engine's raw numbers are passed on.
struct VexaSearchEventHandlers {
    std::function<void(std::int32_t searchResult)> searchEnd;
    // The record belongs to the engine until it is handed back with deletePjInfo.
    std::function<void(NativePjInfo* pjInfo)> pjInfoFound;
};

struct VexaConnectEventHandlers {
    std::function<void()> connected;
    std::function<void(std::int32_t reason, std::int32_t detail)> connectFailed;
    std::function<void(std::int32_t reason)> disconnected;
    std::function<void()> multiClientConnected;
    std::function<void()> becomeClientMode;
    std::function<void()> notifySuspendOS;
};

// The engine library's exports, one operation each. Every operation looks its
// export up when called and throws VexaUtilsDriverError when it is missing.
// Records passed in are only read during the call; the caller owns them.
class VexaUtilsDriverInterface {
public:
    virtual ~VexaUtilsDriverInterface() = default;

    virtual bool isNeedFirewallSetting() = 0;
    virtual std::int32_t setFirewallSetting() = 0;
    virtual std::int32_t initialize(const QString& locale) = 0;
    // Listeners are registered once per run; a second registration throws std::logic_error.
    virtual void setSearchEventListener(VexaSearchEventHandlers handlers) = 0;
    virtual void setConnectEventListener(VexaConnectEventHandlers handlers) = 0;
    // Events still queued for the cleared listeners are dropped.
    virtual void clearSearchEventListener() = 0;
    virtual void clearConnectEventListener() = 0;
    virtual std::int32_t uninitialize() = 0;
    virtual std::int32_t startAutoSearch(bool onlyManualSearch) = 0;
    virtual std::int32_t startManualSearch(const QString& ipAddress) = 0;
    virtual std::int32_t stopSearch() = 0;
    // A null record is answered with -1 without calling the engine.
    virtual std::int32_t deletePjInfo(NativePjInfo* pjInfo) = 0;
    virtual std::int32_t startConnectPreSearch(NativePjInfo* pjInfo, NativeConnectPreSearchInfo* info) = 0;
    virtual std::int32_t startConnect(NativePjInfo* pjInfo, NativeConnectInfo* info) = 0;
    virtual std::int32_t startDisconnect() = 0;
    virtual void disconnectWLAN() = 0;
    virtual std::int32_t setEncryption() = 0;
    virtual std::int32_t setAudioTransfer() = 0;
    virtual std::int32_t setUseInteractivePen() = 0;
    virtual std::int32_t setScreenSharingOnConnect(bool value) = 0;
    virtual std::int32_t setProjectionStatus(std::int32_t index) = 0;
    virtual std::int32_t setProjectionBand(std::int32_t index) = 0;
    // Fills status with the engine's Wi-Fi power bits.
    virtual std::int32_t getWLANPowerStatus(std::int32_t& status) = 0;
    virtual std::int32_t recoveryFirewallSetting() = 0;
};
