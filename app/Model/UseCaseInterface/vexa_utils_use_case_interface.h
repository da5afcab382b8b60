#pragma once

#include "Entity/app_option.h"
#include "Entity/connection_history_info.h"
#include "Entity/connection_notice.h"
#include "Entity/connection_param.h"
#include "Entity/errror_param.h"
#include "Entity/pj_param.h"
#include "Entity/vexa_utils_param.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Runs every connection attempt against the engine library and reports each step
// as a notice. Everything runs on the application's event loop.
class VexaUtilsUseCaseInterface {
public:
    using NoticeCallback = std::function<void(const ConnectionNotice&)>;
    using DisconnectReasonCallback = std::function<void(DisconnectReason)>;
    using FirewallQuestion = std::function<QCoro::Task<bool>()>;

    virtual ~VexaUtilsUseCaseInterface() = default;

    virtual void setCallbackManageConnectionView(NoticeCallback callback) = 0;
    virtual void setCallbackDisconnectReasonDialog(DisconnectReasonCallback callback) = 0;
    // At exit: later events are dropped.
    virtual void removeCallbackManageConnectionView() = 0;
    virtual void removeCallbackDisconnectReasonDialog() = 0;

    // Whether the restriction dialog was shown in this attempt; the connection manager sets
    // it when it shows the dialog and clears it when the attempt's views close.
    virtual void setConnectionRestrictionDialogShown(bool value) = 0;

    // At start-up, before initialize: asks the user when the firewall needs a change.
    virtual QCoro::Task<FirewallSettingResult> setFirewallSetting(FirewallQuestion askUser) = 0;
    // The engine's answer by name. A number that names no result throws
    // std::invalid_argument ("Invalid id: " and the number); the engine counts as
    // initialised whenever its number is 0 or more.
    virtual InitializeResult initialize(const QString& locale) = 0;
    virtual bool isWifiAvailable() = 0;

    // 0: a search started; -1: the code is neither 4 nor 6 characters long; else the
    // engine's failure.
    virtual std::int32_t startConnectionCodeSearch(const QString& code) = 0;
    virtual std::int32_t startIPAddressConnectionSearch(const QString& ipAddress) = 0;
    virtual std::int32_t startHistoryConnectionSearch(const ConnectionHistoryInfo& historyInfo) = 0;

    // 0 when the command was issued or a notice was sent instead, else a failure.
    virtual QCoro::Task<std::int32_t> startConnect(PjInfoPtr pjInfo, QString keyword) = 0;
    // Joins the projector's access point; without connectPreSearchInfo the saved
    // passphrase is used when the SSID is remembered. 0 started or a notice sent,
    // -1 refused, else the engine's failure.
    virtual QCoro::Task<std::int32_t> connectToSimpleAP(PjInfoPtr pjInfo,
                                                        std::optional<ConnectPreSearchInfo> connectPreSearchInfo,
                                                        bool isWriteSSIDHistory = false) = 0;
    virtual void cancelConnect() = 0;
    virtual std::int32_t startDisconnect() = 0;
    virtual void disconnectWLAN() = 0;
    virtual std::int32_t setBandwidthControl(BandwidthControl control, bool isNetworkPathWireless) = 0;
    virtual void setScreenSharingStatus(bool isSharing) = 0;
    // Restores the firewall, then uninitialises the engine; -1 when never initialised.
    virtual std::int32_t uninitialize() = 0;
    // At exit, after uninitialize: awaits the work the use case started in the background.
    virtual QCoro::Task<> dispose() = 0;
};
