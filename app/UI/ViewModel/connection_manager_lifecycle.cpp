#include "UI/ViewModel/connection_manager_lifecycle.h"

#include "UI/ViewModel/connection_event_dispatcher.h"
#include "l10n/app_localizations.h"

class ConnectionManagerLifecycle::StartUpStep {
public:
    explicit StartUpStep(ConnectionManagerLifecycle& lifecycle) : _lifecycle(lifecycle) { ++_lifecycle._startUpSteps; }
    StartUpStep(const StartUpStep&) = delete;
    StartUpStep& operator=(const StartUpStep&) = delete;
    ~StartUpStep()
    {
        if (--_lifecycle._startUpSteps == 0 && _lifecycle._startUpEnded)
            std::exchange(_lifecycle._startUpEnded, nullptr)->set();
    }

private:
    ConnectionManagerLifecycle& _lifecycle;
};

ConnectionManagerLifecycle::ConnectionManagerLifecycle(ConnectionSession& session, ConnectionRequestArbiter& requests,
                                                       ConnectionEventDispatcher& dispatcher)
    : _session(session), _requests(requests), _dispatcher(dispatcher)
{
}

QCoro::Task<> ConnectionManagerLifecycle::connectionManagerInitialize()
{
    const StartUpStep step(*this);
    co_await createUseCase();
}

QCoro::Task<> ConnectionManagerLifecycle::initialize()
{
    const StartUpStep step(*this);
    co_await checkAndInitialize();
}

QCoro::Task<> ConnectionManagerLifecycle::waitForStartUp()
{
    while (_startUpSteps > 0) {
        if (!_startUpEnded)
            _startUpEnded = std::make_shared<AsyncEvent>();
        const auto ended = _startUpEnded;
        co_await ended->wait();
    }
}

QCoro::Task<> ConnectionManagerLifecycle::handleEngineNotice(ConnectionNotice notice, std::optional<int> endedWork)
{
    co_await _dispatcher.callbackManageConnectionView(std::move(notice));
    if (_session.isTerminating && endedWork && endedWork == _endingWork) {
        _session.logger.info("Connection ended while terminating");
        _terminateCompleter.set();
    }
}

QCoro::Task<> ConnectionManagerLifecycle::createUseCase()
{
    auto& s = _session;
    if (s.isExiting("start-up"))
        co_return;
    try {
        s.vexaUtilsUseCase = s.deps.createVexaUtilsUseCase(
            [this] { _session.runInBackground(_requests.startDisconnect(), "suspend disconnect"); });
    } catch (const std::exception& e) {
        s.logger.error(std::string("VexaUtilsUseCase Initialize Error: ") + e.what());
        // The frame may come after the manager went; then nobody is left to report to.
        s.context->runAfterNextFrame(&_frameContext, [this] {
            // Once the exit has begun nobody would await the notice.
            if (_session.isTerminating)
                return;
            _session.runInBackground(
                [](ConnectionSession& session) -> QCoro::Task<> {
                    const bool closed = co_await session.exitGate.closed([&session] {
                        return session.context->showInternalErrorNotificationDialog(ErrorCode::libraryNotFound);
                    });
                    if (closed)
                        session.terminateApp();
                }(_session),
                "library error");
        });
        co_return;
    }
    if (s.localizations || s.connectionHistoryListManager)
        throw std::logic_error("connectionManagerInitialize runs once");
    s.localizations = s.context->localizations();
    s.connectionHistoryListManager = co_await s.deps.createConnectionHistoryListManager();
    s.vexaUtilsUseCase->setCallbackManageConnectionView([this](const ConnectionNotice& notice) {
        // Noted as it arrives: the handling of notices interleaves.
        const std::optional<int> endedWork = _session.engineNoticeArrived(notice.status);
        _session.runInBackground(handleEngineNotice(notice, endedWork),
                                 "notice " + toString(notice.status).toStdString());
    });
    s.vexaUtilsUseCase->setCallbackDisconnectReasonDialog([this](DisconnectReason reason) {
        _session.runInBackground(_dispatcher.callbackDisconnectReasonDialog(reason), "disconnect reason");
    });
    const AppOption option = co_await s.deps.appOptionUseCase->getAppOption();
    if (s.connectionHistoryListManager->length() > 0 && option.isShowHistory)
        s.states().visiblePjHistory->show();
}

QCoro::Task<> ConnectionManagerLifecycle::checkAndInitialize()
{
    auto& s = _session;
    const auto useCase = s.vexaUtilsUseCase;
    if (!useCase || s.isExiting("initialize"))
        co_return;
    const FirewallSettingResult firewall =
        co_await useCase->setFirewallSetting([this] { return showCheckFirewallDialog(); });
    if (!s.isMounted() || s.isExiting("initialize"))
        co_return;
    switch (firewall) {
    case FirewallSettingResult::error:
        co_await s.showOneButtonDialog(DialogType::error, s.lzd().lzdErrFailedSettingFirewall());
        s.terminateApp();
        co_return;
    case FirewallSettingResult::deny: s.terminateApp(); co_return;
    case FirewallSettingResult::success: break;
    }
    if (!s.isMounted() || s.isExiting("initialize"))
        co_return;
    const QString locale = s.context->localeName();
    s.logger.info("Locale: " + locale.toStdString());
    InitializeResult result;
    try {
        result = useCase->initialize(locale);
    } catch (const std::exception& e) {
        s.logger.error(e.what());
        co_return;
    }
    switch (result) {
    case InitializeResult::successAudioDriverLoadFailedandNothingEasyNic:
    case InitializeResult::successAudioDriverLoadError:
        s.logger.error("Initialize: " + toString(result).toStdString());
        break;
    case InitializeResult::successNothingEasyNic:
        _isWifiNoticeShown = true;
        co_await showWLANSettingSoftNotAvailableDialog();
        break;
    case InitializeResult::success: break;
    case InitializeResult::engineInitalizeError:
    case InitializeResult::myMutexError:
    case InitializeResult::internalError:
        co_await s.showInternalError(ErrorCode::vexaUtilsInitializeInternalError);
        s.terminateApp();
        co_return;
    case InitializeResult::driverandServiceError:
        co_await s.showOneButtonDialog(DialogType::error, s.lzd().lzdErrFailedToOpen());
        s.terminateApp();
        co_return;
    case InitializeResult::otherMutexError:
        co_await s.showOneButtonDialog(DialogType::error, s.lzd().lzdErrStrCannotStartDuetoStarting());
        s.terminateApp();
        co_return;
    }
    if (!_isWifiNoticeShown) {
        if (!s.isMounted() || s.isExiting("Wi-Fi check"))
            co_return;
        if (!useCase->isWifiAvailable())
            co_await showWLANSettingSoftNotAvailableDialog();
    }
    try {
        co_await locationCheck();
    } catch (const std::exception& e) {
        s.logger.error(std::string("locationCheck: ") + e.what());
    }
}

QCoro::Task<bool> ConnectionManagerLifecycle::showCheckFirewallDialog()
{
    const AppLocalizations& lzd = _session.lzd();
    // An exit during the question counts as a no.
    const std::optional<bool> yes = co_await _session.exitGate.answer<bool>([&] {
        return _session.context->showNotificationDialogTwoButton(lzd.lzdQstnDeactivateFireWall(), lzd.lzdBtnCancel(),
                                                                 lzd.lzdBtnOk());
    });
    co_return yes.value_or(false);
}

QCoro::Task<> ConnectionManagerLifecycle::showWLANSettingSoftNotAvailableDialog()
{
    const AppLocalizations& lzd = _session.lzd();
    co_await _session.exitGate.closed([&] {
        return _session.context->showNotificationDialogOneButton(DialogType::warning,
                                                                 lzd.lzdMsgWifiOff() + "\n" + lzd.lzdMsgTurnOnWifi());
    });
}

QCoro::Task<> ConnectionManagerLifecycle::locationCheck()
{
    const int build = _session.context->windowsBuildNumber();
    _session.logger.info("Windows 11 Build Number: " + std::to_string(build));
    if (build <= 26099)
        co_return;
    const bool denied = co_await _session.context->isLocationPermissionDenied();
    if (denied)
        co_await _session.exitGate.closed([this] { return _session.context->showLocationDialog(); });
}

QCoro::Task<> ConnectionManagerLifecycle::dispose()
{
    auto& s = _session;
    if (s.vexaUtilsUseCase)
        co_await s.deps.googleAnalyticsManager->sendTerminateWithoutConnection(s.historyLength() > 0);
    s.isTerminating = true;
    // What the engine has under way decides, not the connection state: the window may close a
    // connection dialog before this runs, which then reports the attempt ended while the
    // engine still works on it. Cancelled before the dialogs close, a dialog closed by the exit
    // sees the attempt ending and reports it; either way the attempt runs on to the engine's end.
    if (s.engineWorkUnderWay() == ConnectionSession::EngineWork::attempt && s.vexaUtilsUseCase)
        _requests.cancelAttempt();
    // Dialogs still open count as closed without an answer, and none opens from now on.
    s.exitGate.close();
    // A start-up step left running would go on to the engine after its release.
    co_await waitForStartUp();
    const auto useCase = s.vexaUtilsUseCase;
    if (!useCase) {
        co_await s.tasks.waitForAll();
        co_return;
    }
    if (s.engineWorkUnderWay() == ConnectionSession::EngineWork::connection)
        co_await _requests.disconnectAtExit();
    // Only the engine's own report of its end ends this wait, for the work running now.
    if (s.isEngineWorking()) {
        _endingWork = s.engineWork();
        co_await _waitForTerminate();
    }
    // In every state: the run's end may have been requested while it was still starting.
    s.deps.getTwx2Usecase->endPolling();
    co_await s.deps.getTwx2Usecase->waitUntilEnd(_isWaitTimedOut);
    // The notices' handling ends while the engine is still there: a dialog that the exit
    // closed may still leave the projector's access point.
    co_await s.tasks.waitForAll();
    useCase->removeCallbackDisconnectReasonDialog();
    useCase->removeCallbackManageConnectionView();
    const std::int32_t result = useCase->uninitialize();
    s.logger.info("uninitialize result: " + std::to_string(result));
    co_await useCase->dispose();
    co_await s.tasks.waitForAll();
}

QCoro::Task<> ConnectionManagerLifecycle::_waitForTerminate()
{
    const bool ended = co_await _terminateCompleter.waitFor(*_session.deps.clock, kTerminateWaitTime);
    if (!ended) {
        _session.logger.error("The connection did not end in time");
        _isWaitTimedOut = true;
    }
}
