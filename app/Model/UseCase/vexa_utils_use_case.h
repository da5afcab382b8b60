/*
 * Declares the use case that runs connection attempts against the engine through a gateway made by
 * the injected creator. It keeps each attempt's state in its members: the method, the projectors
 * found, the code, address or history entry searched for, the cancel and manual-search flags, and
 * the access-point and passphrase-retry flags. What an attempt reports reaches the view through
 * the notice and disconnect-reason callbacks given to the setters. The SSID history driver is
 * created in the background and held as a future, and background work is collected in _tasks,
 * which dispose awaits after uninitialize at exit.
 */
#pragma once

#include "Model/DriverInterface/ssid_history_io_driver_interface.h"
#include "Model/GatewayInterface/vexa_utils_gateway_interface.h"
#include "Model/UseCase/connection_code_matching.h"
#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "Model/UseCaseInterface/connection_restriction_dialog_usecase_if.h"
#include "Model/UseCaseInterface/vexa_utils_use_case_interface.h"
#include "Entity/connection_method.h"
#include "Utility/background_tasks.h"
#include "Utility/logger.h"

#include <QFuture>
#include <QPromise>

#include <memory>

class VexaUtilsUseCase final : public VexaUtilsUseCaseInterface {
public:
    using SSIDHistoryIODriverCreator = std::function<QCoro::Task<std::shared_ptr<SSIDHistoryIODriverInterface>>()>;

    struct Dependencies {
        VexaUtilsGatewayCreator createGateway;
        // Started at construction; the first access-point join waits for it.
        SSIDHistoryIODriverCreator createSSIDHistoryIODriver;
        std::shared_ptr<ConnectionRestrictionDialogUsecaseIF> connectionRestrictionDialogUsecase;
        std::shared_ptr<AppOptionUseCaseIF> appOptionUseCase;
        ConnectionCodeSettings connectionCodeSettings;
    };

    // Throws when the gateway cannot be built (the engine library cannot be opened).
    // The suspend handler runs on the engine's OS suspend notice.
    VexaUtilsUseCase(Dependencies dependencies, std::function<void()> onSuspendOS, Logger logger);
    // Copying is deleted, which also leaves the class without an implicit move, so an instance
    // stays where it was built and is shared through a shared_ptr.
    VexaUtilsUseCase(const VexaUtilsUseCase&) = delete;
    VexaUtilsUseCase& operator=(const VexaUtilsUseCase&) = delete;

    void setCallbackManageConnectionView(NoticeCallback callback) override;
    void setCallbackDisconnectReasonDialog(DisconnectReasonCallback callback) override;
    void removeCallbackManageConnectionView() override;
    void removeCallbackDisconnectReasonDialog() override;
    void setConnectionRestrictionDialogShown(bool value) override { _isConnectionRestrictionDialogShown = value; }

    QCoro::Task<FirewallSettingResult> setFirewallSetting(FirewallQuestion askUser) override;
    InitializeResult initialize(const QString& locale) override;
    bool isWifiAvailable() override;
    std::int32_t startConnectionCodeSearch(const QString& code) override;
    std::int32_t startIPAddressConnectionSearch(const QString& ipAddress) override;
    std::int32_t startHistoryConnectionSearch(const ConnectionHistoryInfo& historyInfo) override;
    // The pointer and keyword are taken by value so the coroutine frame keeps its own copies
    // across suspensions; a reference could dangle once the caller's values go away.
    QCoro::Task<std::int32_t> startConnect(PjInfoPtr pjInfo, QString keyword) override;
    QCoro::Task<std::int32_t> connectToSimpleAP(PjInfoPtr pjInfo,
                                                std::optional<ConnectPreSearchInfo> connectPreSearchInfo,
                                                bool isWriteSSIDHistory = false) override;
    void cancelConnect() override;
    std::int32_t startDisconnect() override;
    void disconnectWLAN() override;
    std::int32_t setBandwidthControl(BandwidthControl control, bool isNetworkPathWireless) override;
    void setScreenSharingStatus(bool isSharing) override;
    std::int32_t uninitialize() override;
    QCoro::Task<> dispose() override;

private:
    // Static, with every argument by value, so the coroutine owns the creator, promise and logger
    // in its frame and needs no use case to be alive; the promise's type matches the future in
    // _ssidHistoryIODriver.
    static QCoro::Task<> fulfil(SSIDHistoryIODriverCreator create,
                                QPromise<std::shared_ptr<SSIDHistoryIODriverInterface>> promise, Logger logger);

    void beginAttempt(ConnectionMethod method);
    std::int32_t startAutoSearch(bool onlyManualSearch);
    void clearRequest();
    void leaveAccessPointIfJoined();
    void send(ConnectionNotice notice);

    void onSearchEnd(SearchResult result);
    void onPjInfoFound(PjInfoPtr pjInfo);
    void onConnected();
    void onConnectFailed(ConnectFailedReason reason, std::int32_t detail);
    void onDisconnected(DisconnectReason reason);

    void startConnectionCodeConnect(const QString& code);
    void startIPAddressConnectionConnect(const QString& ipAddress, const QString& pjName);
    void startHistoryConnectionConnect(const ConnectionHistoryInfo& historyInfo);
    // Runs the connect step for a projector the selection picked; a failure is
    // reported as connectionFailed with internal.
    QCoro::Task<> connectSelected(PjInfoPtr pjInfo);
    // The SSID is taken by value for the same reason as the coroutine parameters above: it must
    // outlive the caller's string across suspensions.
    QCoro::Task<> addSSIDHistory(QString ssid);

    Logger _logger;
    std::unique_ptr<VexaUtilsGatewayInterface> _vexaUtilsGateway;
    // The future side of the SSID history driver; a result exists only once the creator's task has
    // completed.
    QFuture<std::shared_ptr<SSIDHistoryIODriverInterface>> _ssidHistoryIODriver;
    std::shared_ptr<ConnectionRestrictionDialogUsecaseIF> _connectionRestrictionDialogUsecase;
    std::shared_ptr<AppOptionUseCaseIF> _appOptionUseCase;
    ConnectionCodeSettings _connectionCodeSettings;
    NoticeCallback _callbackManageConnectionView;
    DisconnectReasonCallback _callbackDisconnectReasonDialog;

    // Defaults to connectionCode, so a value is defined before any attempt begins.
    ConnectionMethod _connectionMethod = ConnectionMethod::connectionCode;
    std::vector<PjInfoPtr> _pjInfoList;
    std::optional<QString> _connectionCode;
    std::optional<ConnectionHistoryInfo> _historyInfo;
    std::optional<QString> _ipAddress;
    bool _isManualSearch = false;
    bool _isCancelRequested = false;
    PjInfoPtr _connectingPjInfo;
    bool _isSimpleAPConnection = false;
    bool _isSimpleAPSearched = false;
    bool _isPassphraseRetryPending = false;
    PjInfoPtr _passphraseRetryPjInfo;
    bool _isWriteSSIDHistory = false;
    bool _isInitialized = false;
    bool _isConnectionRestrictionDialogShown = false;
    // Declared after _logger, so _logger is already built when it is passed here; declared last,
    // so it is destroyed first, before the members its tasks may use.
    BackgroundTasks _tasks{_logger};
};
