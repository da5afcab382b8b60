#include "UI/ViewModel/connection_manager.h"

#include "Model/UseCase/vexa_utils_use_case_factory.h"
#include "UI/State/file_receive_providers.h"
#include "Utility/service_locator.h"
#include "l10n/app_localizations.h"

ConnectionManager::Dependencies ConnectionManager::applicationDependencies()
{
    auto& locator = ServiceLocator::instance();
    Dependencies d;
    d.states = States{connectionStateProvider(),    connectionMethodStateProvider(), connectionStandbyStateProvider(),
                      disconnectButtonStateProvider(), connectionSharingProvider(),   visiblePjHistoryProvider(),
                      connectionCodeLimitProvider(),  fileReceiveStateProvider(),      folderImageStateProvider()};
    d.createVexaUtilsUseCase = [](std::function<void()> onSuspendOS) {
        return VexaUtilsUseCaseFactory::obtain(std::move(onSuspendOS));
    };
    d.createConnectionHistoryListManager = [] { return ConnectionHistoryListManager::create(); };
    d.appOptionUseCase = locator.get<AppOptionUseCaseIF>();
    d.googleAnalyticsManager = locator.get<GoogleAnalyticsManager>();
    d.getTwx2Usecase = locator.get<GetTwx2UseCaseIF>();
    d.clock = systemClock();
    return d;
}

ConnectionManager::ConnectionManager(std::shared_ptr<ConnectionDialogs> context, Dependencies dependencies,
                                     Logger logger)
    : _context(std::move(context)), _deps(std::move(dependencies)), _logger(std::move(logger))
{
}

QCoro::Task<> ConnectionManager::connectionManagerInitialize()
{
    try {
        _vexaUtilsUseCase = _deps.createVexaUtilsUseCase([this] { runInBackground(startDisconnect(), "suspend disconnect"); });
    } catch (const std::exception& e) {
        _logger.error(std::string("VexaUtilsUseCase Initialize Error: ") + e.what());
        // The frame may come after this manager went; then nobody is left to report to.
        _context->runAfterNextFrame([this, alive = std::weak_ptr<void>(_alive)] {
            // Once the exit has begun nobody would await the notice.
            if (alive.expired() || _isTerminating)
                return;
            runInBackground([](ConnectionManager* self) -> QCoro::Task<> {
                const bool closed =
                    co_await self->_exitGate.closed(self->_context->showInternalErrorNotificationDialog(ErrorCode::libraryNotFound));
                if (closed)
                    self->terminateApp();
            }(this), "library error");
        });
        co_return;
    }
    if (_lzd || _connectionHistoryListManager)
        throw std::logic_error("connectionManagerInitialize runs once");
    _lzd = _context->localizations();
    _connectionHistoryListManager = co_await _deps.createConnectionHistoryListManager();
    _vexaUtilsUseCase->setCallbackManageConnectionView(
        [this](const ConnectionNotice& notice) {
            runInBackground(callbackManageConnectionView(notice), "notice " + toString(notice.status).toStdString());
        });
    _vexaUtilsUseCase->setCallbackDisconnectReasonDialog(
        [this](DisconnectReason reason) { runInBackground(callbackDisconnectReasonDialog(reason), "disconnect reason"); });
    const AppOption option = co_await _deps.appOptionUseCase->getAppOption();
    if (_connectionHistoryListManager->length() > 0 && option.isShowHistory)
        _deps.states.visiblePjHistory->show();
}

QCoro::Task<> ConnectionManager::initialize()
{
    if (!_vexaUtilsUseCase)
        co_return;
    const FirewallSettingResult firewall =
        co_await _vexaUtilsUseCase->setFirewallSetting([this] { return showCheckFirewallDialog(); });
    if (!isMounted() || isExiting("initialize"))
        co_return;
    switch (firewall) {
    case FirewallSettingResult::error:
        co_await showOneButtonDialog(DialogType::error, lzd().lzdErrFailedSettingFirewall());
        terminateApp();
        co_return;
    case FirewallSettingResult::deny:
        terminateApp();
        co_return;
    case FirewallSettingResult::success:
        break;
    }
    if (!isMounted() || isExiting("initialize"))
        co_return;
    const QString locale = _context->localeName();
    _logger.info("Locale: " + locale.toStdString());
    InitializeResult result;
    try {
        result = _vexaUtilsUseCase->initialize(locale);
    } catch (const std::exception& e) {
        _logger.error(e.what());
        co_return;
    }
    switch (result) {
    case InitializeResult::successAudioDriverLoadFailedandNothingEasyNic:
    case InitializeResult::successAudioDriverLoadError:
        _logger.error("Initialize: " + toString(result).toStdString());
        break;
    case InitializeResult::successNothingEasyNic:
        _isWifiNoticeShown = true;
        co_await showWLANSettingSoftNotAvailableDialog();
        break;
    case InitializeResult::success:
        break;
    case InitializeResult::engineInitalizeError:
    case InitializeResult::myMutexError:
    case InitializeResult::internalError:
        co_await showInternalError(ErrorCode::vexaUtilsInitializeInternalError);
        terminateApp();
        co_return;
    case InitializeResult::driverandServiceError:
        co_await showOneButtonDialog(DialogType::error, lzd().lzdErrFailedToOpen());
        terminateApp();
        co_return;
    case InitializeResult::otherMutexError:
        co_await showOneButtonDialog(DialogType::error, lzd().lzdErrStrCannotStartDuetoStarting());
        terminateApp();
        co_return;
    }
    if (!_isWifiNoticeShown) {
        if (!isMounted() || isExiting("Wi-Fi check"))
            co_return;
        if (!_vexaUtilsUseCase->isWifiAvailable())
            co_await showWLANSettingSoftNotAvailableDialog();
    }
    try {
        co_await locationCheck();
    } catch (const std::exception& e) {
        _logger.error(std::string("locationCheck: ") + e.what());
    }
}

QCoro::Task<bool> ConnectionManager::showCheckFirewallDialog()
{
    // An exit during the question counts as a no.
    const std::optional<bool> yes = co_await _exitGate.answer(_context->showNotificationDialogTwoButton(
        lzd().lzdQstnDeactivateFireWall(), lzd().lzdBtnCancel(), lzd().lzdBtnOk()));
    co_return yes.value_or(false);
}

QCoro::Task<> ConnectionManager::showWLANSettingSoftNotAvailableDialog()
{
    co_await _exitGate.closed(_context->showNotificationDialogOneButton(
        DialogType::warning, lzd().lzdMsgWifiOff() + "\n" + lzd().lzdMsgTurnOnWifi()));
}

QCoro::Task<> ConnectionManager::locationCheck()
{
    const int build = _context->windowsBuildNumber();
    _logger.info("Windows 11 Build Number: " + std::to_string(build));
    if (build <= 26099)
        co_return;
    const bool denied = co_await _context->isLocationPermissionDenied();
    if (denied)
        co_await _exitGate.closed(_context->showLocationDialog());
}

QCoro::Task<> ConnectionManager::showInternalError(ErrorCode code)
{
    if (!isMounted()) {
        _logger.error("Internal error while not mounted: " + toString(code).toStdString());
        co_return;
    }
    co_await _exitGate.closed(_context->showInternalErrorNotificationDialog(code));
}

QCoro::Task<> ConnectionManager::showOneButtonDialog(DialogType type, QString message)
{
    if (!isMounted()) {
        _logger.error("Dialog while not mounted: " + message.toStdString());
        co_return;
    }
    co_await _exitGate.closed(_context->showNotificationDialogOneButton(type, std::move(message)));
}

QCoro::Task<bool> ConnectionManager::_isNeedExclusiveConnection(QVariant connectionInfo, ConnectionMethod method,
                                                              int request)
{
    auto& states = _deps.states;
    const ConnectionState::Case current = states.connectionState->state()->kind();
    switch (current) {
    case ConnectionState::Case::canceling:
    case ConnectionState::Case::disconnecting:
        break;
    case ConnectionState::Case::connected: {
        co_await startDisconnect();
        // Only the last request is held: a newer one that came during the wait replaces this one.
        if (request != _requestSerial) {
            _logger.info(toString(method).toStdString() + " request replaced by a newer one");
            co_return true;
        }
        if (_isTerminating)
            co_return true;
        // The connection may have ended by itself, or another begun, meanwhile: check afresh.
        const bool parked = co_await _isNeedExclusiveConnection(std::move(connectionInfo), method, request);
        co_return parked;
    }
    case ConnectionState::Case::connecting:
        cancelConnect();
        break;
    default:
        states.connectionStandby->reset();
        co_return false;
    }
    const auto parked = states.connectionStandby->state();
    if (parked->kind() == ConnectionStandbyState::Case::standby && parked->method() == ConnectionMethod::history)
        _connectionHistoryListManager->changeStatus(parked->connectionInfo().value<ManagedConnectionInfo>().index,
                                                    ConnectionListState::disconnected);
    if (method == ConnectionMethod::history)
        _connectionHistoryListManager->changeStatus(connectionInfo.value<ManagedConnectionInfo>().index,
                                                    ConnectionListState::connecting);
    states.connectionStandby->standby(method, std::move(connectionInfo));
    co_return true;
}

QCoro::Task<> ConnectionManager::startConnectionCodeSearch(QString code)
{
    co_await startSearch(ConnectionMethod::connectionCode, code);
}

QCoro::Task<> ConnectionManager::startIPAddressConnectionSearch(QString ipAddress)
{
    co_await startSearch(ConnectionMethod::ipAddress, ipAddress);
}

QCoro::Task<> ConnectionManager::startHistoryConnectionSearch(ManagedConnectionInfo row)
{
    co_await startSearch(ConnectionMethod::history, QVariant::fromValue(row));
}

QCoro::Task<> ConnectionManager::startSearch(ConnectionMethod method, QVariant connectionInfo)
{
    if (!_vexaUtilsUseCase)
        co_return;
    // Once the exit has begun, no search starts: neither a new request nor one parked before,
    // which the end of the connection would otherwise re-issue while the engine is released.
    if (isExiting("search"))
        co_return;
    const int request = ++_requestSerial;
    const bool parked = co_await _isNeedExclusiveConnection(connectionInfo, method, request);
    if (isExiting("search"))
        co_return;
    if (parked) {
        if (method == ConnectionMethod::history)
            _logger.info("HistoryConnection id: " +
                         std::to_string(connectionInfo.value<ManagedConnectionInfo>().index) + " standby");
        else
            _logger.info(toString(method).toStdString() + " standby");
        co_return;
    }
    std::int32_t result = 0;
    bool isManual = true;
    ErrorCode error = ErrorCode::connectionCodeSearchError;
    switch (method) {
    case ConnectionMethod::connectionCode: {
        const QString code = connectionInfo.toString();
        _deps.states.connectionMethod->useConnectionCodeConnection();
        {
            const ConnectionNotice next = makeNotice(ConnectionViewStatus::connecting);
            co_await dispatch(next);
        }
        if (isExiting("code search"))
            co_return;
        result = _vexaUtilsUseCase->startConnectionCodeSearch(code);
        isManual = code.size() == 4;
        break;
    }
    case ConnectionMethod::ipAddress:
        _deps.states.connectionMethod->useIPAddressConnection();
        {
            const ConnectionNotice next = makeNotice(ConnectionViewStatus::connecting);
            co_await dispatch(next);
        }
        if (isExiting("IP address search"))
            co_return;
        result = _vexaUtilsUseCase->startIPAddressConnectionSearch(connectionInfo.toString());
        error = ErrorCode::ipAddressConnectError;
        break;
    case ConnectionMethod::history: {
        const auto row = connectionInfo.value<ManagedConnectionInfo>();
        _deps.states.connectionMethod->useConnectionHistoryConnection();
        _connectedHistoryIndex = row.index;
        {
            const ConnectionNotice next = makeNotice(ConnectionViewStatus::connecting);
            co_await dispatch(next);
        }
        if (isExiting("history search"))
            co_return;
        result = _vexaUtilsUseCase->startHistoryConnectionSearch(row.connectionHistoryInfo);
        isManual = row.connectionHistoryInfo.isConnectedManual;
        break;
    }
    }
    if (result == 0)
        co_return;
    _logger.error("Search did not start: " + std::to_string(result));
    co_await showInternalError(error);
    ConnectionNotice failed = makeNotice(ConnectionViewStatus::connectionFailed);
    failed.flag = isManual;
    failed.failedStatus = ConnectFailedStatusGA::internal;
    co_await dispatch(failed);
}

QCoro::Task<int> ConnectionManager::startConnect(PjInfoPtr pjInfo, std::optional<QString> keyword)
{
    // A dialog left open at exit may still be answered: the engine is no longer asked.
    if (isExiting("startConnect"))
        co_return -1;
    {
        const ConnectionNotice next = makeNotice(ConnectionViewStatus::connecting);
        co_await dispatch(next);
    }
    if (_lastStartConnectTime) {
        const auto rest = kStartConnectInterval - (_deps.clock->monotonicNow() - *_lastStartConnectTime);
        if (rest.count() > 0) {
            _logger.info("Keyword Sleep time: " + std::to_string(rest.count()) + " ms");
            co_await _deps.clock->sleepFor(rest);
        }
    }
    if (isExiting("startConnect"))
        co_return -1;
    const std::int32_t result = co_await _vexaUtilsUseCase->startConnect(pjInfo, keyword.value_or(QString()));
    _lastStartConnectTime = _deps.clock->monotonicNow();
    if (result != 0) {
        ConnectionNotice failed = makeNotice(ConnectionViewStatus::connectionFailed);
        failed.flag = pjInfo->isFindManualMode;
        failed.failedStatus = ConnectFailedStatusGA::internal;
        co_await dispatch(failed);
    }
    _logger.info("startConnect result: " + std::to_string(result));
    co_return result;
}

QCoro::Task<int> ConnectionManager::startSimpleAPConnect(PjInfoPtr pjInfo, QString passPhrase, bool isSavePassPhrase)
{
    if (isExiting("startSimpleAPConnect"))
        co_return -1;
    runInBackground(callbackManageConnectionView(makeNotice(ConnectionViewStatus::connecting)), "connecting");
    const ConnectPreSearchInfo info{ConnectMode::easy, std::move(passPhrase), isSavePassPhrase};
    const std::int32_t result = co_await _vexaUtilsUseCase->connectToSimpleAP(pjInfo, info, isSavePassPhrase);
    _logger.info("startSimpleAPConnect result: " + std::to_string(result));
    co_return result;
}

void ConnectionManager::cancelConnect()
{
    // The exit cancels a running attempt itself.
    if (isExiting("cancelConnect"))
        return;
    cancelAttempt();
}

void ConnectionManager::cancelAttempt()
{
    auto& states = _deps.states;
    const auto parked = states.connectionStandby->state();
    if (parked->kind() == ConnectionStandbyState::Case::standby) {
        if (parked->method() == ConnectionMethod::history)
            _connectionHistoryListManager->changeStatus(parked->connectionInfo().value<ManagedConnectionInfo>().index,
                                                        ConnectionListState::disconnected);
        states.connectionStandby->reset();
    }
    if (states.connectionMethod->state() == ConnectionMethodState::connectionHistory) {
        if (_connectedHistoryIndex)
            _connectionHistoryListManager->changeStatus(*_connectedHistoryIndex, ConnectionListState::canceling);
        else
            _logger.error("cancelConnect: no history row");
    }
    states.connectionState->canceling();
    if (_vexaUtilsUseCase)
        _vexaUtilsUseCase->cancelConnect();
}

QCoro::Task<> ConnectionManager::startDisconnect()
{
    // The exit disconnects itself.
    if (isExiting("startDisconnect"))
        co_return;
    co_await disconnect();
}

QCoro::Task<> ConnectionManager::disconnect()
{
    auto& state = *_deps.states.connectionState;
    if (state.state()->kind() != ConnectionState::Case::connected) {
        _logger.error("startDisconnect while " + state.state()->toString().toStdString());
        co_return;
    }
    const int connection = _connectionSerial;
    if (!_connectedTime) {
        _logger.error("startDisconnect: connected time unknown");
    } else {
        const auto rest = kMinConnectedTime - (_deps.clock->monotonicNow() - *_connectedTime);
        if (rest.count() > 0) {
            _logger.info("Disconnect Wait Time: " + std::to_string(rest.count()) + " ms");
            co_await _deps.clock->sleepFor(rest);
            // The connection may have ended by itself meanwhile, and another one begun, which
            // this request was not about; then there is nothing to end.
            if (state.state()->kind() != ConnectionState::Case::connected || _connectionSerial != connection) {
                _logger.info("startDisconnect: ended meanwhile, " + state.state()->toString().toStdString());
                co_return;
            }
        }
    }
    _deps.getTwx2Usecase->endPolling();
    if (_connectedHistoryIndex)
        _connectionHistoryListManager->changeStatus(*_connectedHistoryIndex, ConnectionListState::disconnecting);
    else
        _logger.error("startDisconnect: no history row");
    state.disconnecting();
    const std::int32_t result = _vexaUtilsUseCase->startDisconnect();
    _logger.info("startDisconnect result: " + std::to_string(result));
}

void ConnectionManager::setBandwidthControl(BandwidthControl control)
{
    if (isExiting("setBandwidthControl"))
        return;
    if (_deps.states.connectionState->state()->kind() != ConnectionState::Case::connected || !_vexaUtilsUseCase) {
        _logger.error("setBandwidthControl while not connected");
        return;
    }
    _vexaUtilsUseCase->setBandwidthControl(control, _isWirelessPath.value_or(false));
}

void ConnectionManager::setScreenSharingStatus(bool isSharing)
{
    if (_vexaUtilsUseCase && !isExiting("setScreenSharingStatus"))
        _vexaUtilsUseCase->setScreenSharingStatus(isSharing);
}

int ConnectionManager::historyLength() const
{
    return _connectionHistoryListManager ? _connectionHistoryListManager->length() : 0;
}

QCoro::Task<> ConnectionManager::dispose()
{
    if (!_vexaUtilsUseCase) {
        _isTerminating = true;
        _exitGate.close();
        co_await _tasks.waitForAll();
        co_return;
    }
    co_await _deps.googleAnalyticsManager->sendTerminateWithoutConnection(historyLength() > 0);
    _isTerminating = true;
    const ConnectionState::Case state = _deps.states.connectionState->state()->kind();
    if (state == ConnectionState::Case::connecting)
        cancelAttempt();
    // Dialogs still open count as closed without an answer: their handlers end now, and a
    // connection dialog cancelled this way reports the attempt's end.
    _exitGate.close();
    switch (state) {
    case ConnectionState::Case::connected:
        co_await disconnect();
        co_await _waitForTerminate();
        break;
    case ConnectionState::Case::connecting:
    case ConnectionState::Case::disconnecting:
    case ConnectionState::Case::canceling:
        co_await _waitForTerminate();
        break;
    default:
        break;
    }
    // In every state: the run's end may have been requested while it was still starting.
    _deps.getTwx2Usecase->endPolling();
    co_await _deps.getTwx2Usecase->waitUntilEnd(_isWaitTimedOut);
    _vexaUtilsUseCase->removeCallbackDisconnectReasonDialog();
    _vexaUtilsUseCase->removeCallbackManageConnectionView();
    const std::int32_t result = _vexaUtilsUseCase->uninitialize();
    _logger.info("uninitialize result: " + std::to_string(result));
    co_await _vexaUtilsUseCase->dispose();
    co_await _tasks.waitForAll();
}

void ConnectionManager::runInBackground(QCoro::Task<> task, std::string name) { _tasks.start(std::move(task), std::move(name)); }

bool ConnectionManager::isExiting(const char* request) const
{
    if (_isTerminating)
        _logger.info(std::string(request) + " dropped: the application is exiting");
    return _isTerminating;
}

QCoro::Task<> ConnectionManager::_waitForTerminate()
{
    const bool ended = co_await _terminateCompleter.waitFor(*_deps.clock, kTerminateWaitTime);
    if (!ended) {
        _logger.error("The connection did not end in time");
        _isWaitTimedOut = true;
    }
}

void ConnectionManager::_setTerminateFlag() { _terminateCompleter.set(); }

void ConnectionManager::terminateApp() { _context->closeApplication(); }
