#pragma once

#include "Entity/connection_method.h"
#include "Entity/connection_notice.h"
#include "Entity/managed_connection_info.h"
#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "Model/UseCaseInterface/get_twx2_usecase_if.h"
#include "Model/UseCaseInterface/vexa_utils_use_case_interface.h"
#include "UI/State/connection_code_limit_state.h"
#include "UI/State/connection_state_providers.h"
#include "UI/State/file_receive_callbacks.h"
#include "UI/State/file_receive_state.h"
#include "UI/State/folder_image_state_controller.h"
#include "UI/ViewModel/connection_dialogs.h"
#include "UI/ViewModel/connection_history_list_manager.h"
#include "UI/ViewModel/connection_manager_exit_gate.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "Utility/async_event.h"
#include "Utility/background_tasks.h"
#include "Utility/clock.h"
#include "Utility/logger.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The connection view model: the one object through which the screens start, cancel and end
// connections, one at a time. It owns the engine use case, writes the connection states and
// turns every notice of the use case into states, dialogs, history rows, the whiteboard run
// and analytics.
class ConnectionManager {
public:
    // The observable states the manager reads and writes.
    struct States {
        std::shared_ptr<ConnectionStateNotifier> connectionState;
        std::shared_ptr<ConnectionMethodStateNotifier> connectionMethod;
        std::shared_ptr<ConnectionStandbyStateNotifier> connectionStandby;
        std::shared_ptr<DisconnectButtonStateNotifier> disconnectButton;
        std::shared_ptr<ConnectionSharingNotifier> connectionSharing;
        std::shared_ptr<VisiblePjHistoryNotifier> visiblePjHistory;
        std::shared_ptr<ConnectionCodeLimitNotifier> connectionCodeLimit;
        std::shared_ptr<FileReceiveStateNotifier> fileReceive;
        std::shared_ptr<FolderImageStateController> folderImage;
    };

    struct Dependencies {
        States states;
        // Makes (or returns) the engine use case with the OS suspend handler; throws when the
        // engine library cannot be opened.
        std::function<std::shared_ptr<VexaUtilsUseCaseInterface>(std::function<void()> onSuspendOS)> createVexaUtilsUseCase;
        std::function<QCoro::Task<std::shared_ptr<ConnectionHistoryListManager>>()> createConnectionHistoryListManager;
        std::shared_ptr<AppOptionUseCaseIF> appOptionUseCase;
        std::shared_ptr<GoogleAnalyticsManager> googleAnalyticsManager;
        std::shared_ptr<GetTwx2UseCaseIF> getTwx2Usecase;
        std::shared_ptr<Clock> clock;
    };

    static constexpr std::chrono::milliseconds kStartConnectInterval{5000};
    static constexpr std::chrono::milliseconds kDisconnectButtonDelay{4000};
    static constexpr std::chrono::milliseconds kMinConnectedTime{8000};
    static constexpr std::chrono::milliseconds kTerminateWaitTime{30000};
    static constexpr std::chrono::milliseconds kAddHistoryDelayAfterShow{1200};
    static constexpr std::chrono::milliseconds kAddHistoryDelayForIpAddress{500};
    static constexpr int kKeywordErrorLimit = 3;

    // The application's states and singletons.
    static Dependencies applicationDependencies();

    ConnectionManager(std::shared_ptr<ConnectionDialogs> context, Dependencies dependencies, Logger logger);
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // Start-up, in this order: the engine use case and the history list, then the firewall,
    // the engine's initialisation, Wi-Fi and location.
    QCoro::Task<> connectionManagerInitialize();
    QCoro::Task<> initialize();

    // Requests; each completes when its own work is done, the outcome arrives as notices.
    QCoro::Task<> startConnectionCodeSearch(QString code);
    QCoro::Task<> startIPAddressConnectionSearch(QString ipAddress);
    QCoro::Task<> startHistoryConnectionSearch(ManagedConnectionInfo row);
    // The OK of the keyword and same-code list dialogs: 0 handed to the engine or a notice sent.
    QCoro::Task<int> startConnect(PjInfoPtr pjInfo, std::optional<QString> keyword = std::nullopt);
    // The Connect of the passphrase dialog.
    QCoro::Task<int> startSimpleAPConnect(PjInfoPtr pjInfo, QString passPhrase, bool isSavePassPhrase);
    void cancelConnect();
    QCoro::Task<> startDisconnect();
    void setBandwidthControl(BandwidthControl control);
    void setScreenSharingStatus(bool isSharing);
    int historyLength() const;

    // At exit: ends the connection (waiting at most 30 s), waits for the whiteboard run and
    // releases the engine.
    QCoro::Task<> dispose();
    void terminateApp();

    // Every connection notice; completes when it and the notices its handling sent are handled.
    QCoro::Task<> callbackManageConnectionView(ConnectionNotice notice);
    // Why a connection ended; completes when its dialog, if any, was closed.
    QCoro::Task<> callbackDisconnectReasonDialog(DisconnectReason reason);

    ConnectionHistoryListManager* connectionHistoryListManager() const { return _connectionHistoryListManager.get(); }
    const States& states() const { return _deps.states; }
    // The screens' dialogs; the history rows show the pin refusal through them.
    ConnectionDialogs& dialogs() const { return *_context; }
    GoogleAnalyticsManager& googleAnalyticsManager() const { return *_deps.googleAnalyticsManager; }

private:
    class FileReceiveNotices;
    friend class FileReceiveNotices;

    bool isMounted() const { return _context->isMounted(); }
    const AppLocalizations& lzd() const { return *_lzd; }
    void runInBackground(QCoro::Task<> task, std::string name);
    // True, with a log line, once the exit has begun: from then on only the exit itself
    // calls the engine, which it releases at its end.
    bool isExiting(const char* request) const;

    // The connection manager's own operations.
    QCoro::Task<bool> _isNeedExclusiveConnection(QVariant connectionInfo, ConnectionMethod method, int request);
    QCoro::Task<> startSearch(ConnectionMethod method, QVariant connectionInfo);
    void cancelAttempt();
    QCoro::Task<> disconnect();
    QCoro::Task<> _waitForTerminate();
    void _setTerminateFlag();
    QCoro::Task<> locationCheck();
    QCoro::Task<bool> showCheckFirewallDialog();
    QCoro::Task<> showWLANSettingSoftNotAvailableDialog();
    QCoro::Task<> showInternalError(ErrorCode code);
    QCoro::Task<> showOneButtonDialog(DialogType type, QString message);

    // The event dispatcher's private operations.
    QCoro::Task<> handleNotice(const ConnectionNotice& notice, bool& stop);
    QCoro::Task<> handleConnected(const ConnectionNotice& notice, bool& stop);
    QCoro::Task<> handleDisconnected();
    QCoro::Task<> updateHistoryRow(const ConnectionNotice& notice, bool keywordAttemptEnded);
    QCoro::Task<> reissueStandbyRequest();
    QCoro::Task<> waitDisconnectButtonDelay();
    static ConnectionNotice makeNotice(ConnectionViewStatus status);
    QCoro::Task<> dispatch(ConnectionNotice notice);
    QCoro::Task<> dispatchInternalError(ErrorCode code);
    QCoro::Task<int> withScreenName(QString screenName, std::function<QCoro::Task<int>()> show);
    void _closeManageConnectionView();
    void _sendConnectionFailedGA(ConnectFailedStatusGA kind, bool isManual);
    // Leaves the projector's access point, unless the exit has begun.
    void disconnectWLAN();

    // The whiteboard run of a connected projector.
    QCoro::Task<> _startFileReceive(PjInfoPtr pjInfo);

    std::shared_ptr<ConnectionDialogs> _context;
    Dependencies _deps;
    Logger _logger;
    bool _isShowingPassPhraseDialog = false;
    bool _isShowingKeyWordDialog = false;
    bool _isShowingConnectionListDialog = false;
    bool _isWifiNoticeShown = false;
    int _keywordErrorCount = 0;
    std::shared_ptr<VexaUtilsUseCaseInterface> _vexaUtilsUseCase;
    std::shared_ptr<ConnectionHistoryListManager> _connectionHistoryListManager;
    std::shared_ptr<const AppLocalizations> _lzd;
    std::optional<int> _connectedHistoryIndex;
    std::optional<bool> _isWirelessPath;
    // Durations are measured on the monotonic clock, which a change of the system time leaves alone.
    std::optional<std::chrono::milliseconds> _lastStartConnectTime;
    bool _isTerminating = false;
    AsyncEvent _terminateCompleter;
    std::optional<std::chrono::milliseconds> _connectedTime;
    // Counts the connected notices: work started for one connection checks it is still the current one.
    int _connectionSerial = 0;
    // Counts the search requests: a request that waited checks that no newer one came meanwhile.
    int _requestSerial = 0;
    bool _isWaitTimedOut = false;
    std::shared_ptr<FileReceiveNotices> _fileReceiveNotices;
    // Every wait on a dialog; the exit ends them.
    ConnectionManagerExitGate _exitGate{Logger("ConnectionManager")};
    // Notices the use case sends, and reports nobody waits for.
    BackgroundTasks _tasks{Logger("ConnectionManager")};
    // Expires with this manager, for actions that the screens run later.
    std::shared_ptr<void> _alive = std::make_shared<int>(0);
};
