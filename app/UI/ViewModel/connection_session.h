#pragma once

#include "Entity/connection_notice.h"
#include "Entity/dialog_type.h"
#include "Entity/errror_param.h"
#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "Model/UseCaseInterface/get_twx2_usecase_if.h"
#include "Model/UseCaseInterface/vexa_utils_use_case_interface.h"
#include "UI/State/connection_code_limit_state.h"
#include "UI/State/connection_state_providers.h"
#include "UI/State/file_receive_state.h"
#include "UI/State/folder_image_state_controller.h"
#include "UI/ViewModel/connection_dialogs.h"
#include "UI/ViewModel/connection_history_list_manager.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "Utility/answer_gate.h"
#include "Utility/background_tasks.h"
#include "Utility/clock.h"
#include "Utility/logger.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The observable states the connection manager reads and writes.
struct ConnectionManagerStates {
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

struct ConnectionManagerDependencies {
    ConnectionManagerStates states;
    // Makes (or returns) the engine use case with the OS suspend handler; throws when the
    // engine library cannot be opened.
    std::function<std::shared_ptr<VexaUtilsUseCaseInterface>(std::function<void()> onSuspendOS)> createVexaUtilsUseCase;
    std::function<QCoro::Task<std::shared_ptr<ConnectionHistoryListManager>>()> createConnectionHistoryListManager;
    std::shared_ptr<AppOptionUseCaseIF> appOptionUseCase;
    std::shared_ptr<GoogleAnalyticsManager> googleAnalyticsManager;
    std::shared_ptr<GetTwx2UseCaseIF> getTwx2Usecase;
    std::shared_ptr<Clock> clock;
};

// What the connection manager's parts share: the screens, the engine use case, the history list
// and the record of the current connection. The parts interleave at their waits, so each reads
// it afresh after every wait.
class ConnectionSession {
public:
    ConnectionSession(std::shared_ptr<ConnectionDialogs> context, ConnectionManagerDependencies dependencies,
                      Logger logger);
    ConnectionSession(const ConnectionSession&) = delete;
    ConnectionSession& operator=(const ConnectionSession&) = delete;

    const ConnectionManagerStates& states() const { return deps.states; }
    bool isMounted() const { return context->isMounted(); }
    const AppLocalizations& lzd() const { return *localizations; }
    // The entries the history list read from the stored history.
    int historyLength() const { return connectionHistoryListManager ? connectionHistoryListManager->length() : 0; }
    void runInBackground(QCoro::Task<> task, std::string name) { tasks.start(std::move(task), std::move(name)); }
    // True, with a log line, once the exit has begun: from then on only the exit itself
    // calls the engine, which it releases at its end.
    bool isExiting(const char* request) const;
    // Dialogs shown only while the screens are up; otherwise the failure is only logged.
    QCoro::Task<> showInternalError(ErrorCode code);
    QCoro::Task<> showOneButtonDialog(DialogType type, QString message);
    // Asks the application window to close; the exit follows through the window's exit handler.
    void terminateApp() { context->closeApplication(); }

    // What the engine has under way, as handed to it and answered by its notices; the screens'
    // states may already show an end the engine has not reached (a dialog the exit closed).
    enum class EngineWork {
        none,
        // A request handed to it that no notice of the engine has answered yet.
        attempt,
        // A connection that is up.
        connection,
        // Its end requested (a cancel or a disconnect handed to it), not yet reported.
        ending,
    };
    EngineWork engineWorkUnderWay() const { return _engineWorkUnderWay; }
    // Whether the engine works on something whose end it reports. The exit waits for nothing
    // else; ends that the manager reports itself (a dialog closed) are not it.
    bool isEngineWorking() const { return _engineWorkUnderWay != EngineWork::none; }
    // Counts the pieces of work handed to the engine; the exit waits for the end of one.
    int engineWork() const { return _engineWork; }
    // Called before a request is handed to the engine: its answer may come as a notice during
    // the call. A request the engine refused (not 0) leaves it idle.
    void startEngineWork();
    void engineWorkStarted(std::int32_t result);
    // Called before the end of the attempt or connection under way is handed to the engine.
    void engineEndRequested();
    // Every notice of the engine but `connected` ends its work: the attempt or the connection
    // ended, or the engine waits for the user. Tells which work the notice ended, if any.
    std::optional<int> engineNoticeArrived(ConnectionViewStatus status);
    // True, with a log line, once the engine reported the end of the current connection, which
    // the handling of that notice may not show in the state yet: there is nothing to end.
    bool isConnectionEndReported(const char* request) const;

    const std::shared_ptr<ConnectionDialogs> context;
    ConnectionManagerDependencies deps;
    Logger logger;
    // None until the start-up made it, and for good when that failed.
    std::shared_ptr<VexaUtilsUseCaseInterface> vexaUtilsUseCase;
    std::shared_ptr<ConnectionHistoryListManager> connectionHistoryListManager;
    std::shared_ptr<const AppLocalizations> localizations;
    // The history row of the current connection.
    std::optional<int> connectedHistoryIndex;
    std::optional<bool> isWirelessPath;
    // Durations are measured on the monotonic clock, which a change of the system time leaves alone.
    std::optional<std::chrono::milliseconds> connectedTime;
    // Counts the connected notices: work started for one connection checks it is still the current one.
    int connectionSerial = 0;
    bool isTerminating = false;
    // Every wait on a dialog; the exit ends them.
    AnswerGate exitGate{Logger("ConnectionManager")};
    // Notices the use case sends, and reports nobody waits for.
    BackgroundTasks tasks{Logger("ConnectionManager")};

private:
    EngineWork _engineWorkUnderWay = EngineWork::none;
    int _engineWork = 0;
    // The connection whose end the engine reported last.
    std::optional<int> _endReportedConnection;
};
