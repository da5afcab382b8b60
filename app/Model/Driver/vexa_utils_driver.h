#pragma once

#include "Model/DriverInterface/vexa_utils_driver_interface.h"

#include <QLibrary>
#include <QString>

// The only code that touches the engine library. Opens it at construction,
// looks every export up at each call, and owns the native entry points the engine
// calls back; those only queue an event for the event loop of the thread that
// registered them.
class VexaUtilsDriver : public VexaUtilsDriverInterface {
public:
    static inline const QString kDefaultLibraryName = QStringLiteral("KRV_ENGN");

    // A bare name is looked for beside the application first, then through the
    // system's library search; a path is opened as it is. Throws
    // VexaUtilsDriverError (libraryNotFound) when the library cannot be opened.
    explicit VexaUtilsDriver(const QString& libraryName = kDefaultLibraryName);
    // Stops the engine calling entry points that this driver still has registered.
    ~VexaUtilsDriver() override;

    VexaUtilsDriver(const VexaUtilsDriver&) = delete;
    VexaUtilsDriver& operator=(const VexaUtilsDriver&) = delete;

    bool isNeedFirewallSetting() override;
    std::int32_t setFirewallSetting() override;
    std::int32_t initialize(const QString& locale) override;
    void setSearchEventListener(VexaSearchEventHandlers handlers) override;
    void setConnectEventListener(VexaConnectEventHandlers handlers) override;
    void clearSearchEventListener() override;
    void clearConnectEventListener() override;
    std::int32_t uninitialize() override;
    std::int32_t startAutoSearch(bool onlyManualSearch) override;
    std::int32_t startManualSearch(const QString& ipAddress) override;
    std::int32_t stopSearch() override;
    std::int32_t deletePjInfo(NativePjInfo* pjInfo) override;
    std::int32_t startConnectPreSearch(NativePjInfo* pjInfo, NativeConnectPreSearchInfo* info) override;
    std::int32_t startConnect(NativePjInfo* pjInfo, NativeConnectInfo* info) override;
    std::int32_t startDisconnect() override;
    void disconnectWLAN() override;
    std::int32_t setEncryption() override;
    std::int32_t setAudioTransfer() override;
    std::int32_t setUseInteractivePen() override;
    std::int32_t setScreenSharingOnConnect(bool value) override;
    std::int32_t setProjectionStatus(std::int32_t index) override;
    std::int32_t setProjectionBand(std::int32_t index) override;
    std::int32_t getWLANPowerStatus(std::int32_t& status) override;
    std::int32_t recoveryFirewallSetting() override;

private:
    template <class Function>
    Function resolve(const char* exportName);

    QLibrary _library;
    bool _ownsSearchListener = false;
    bool _ownsConnectListener = false;
};
