// The connection manager's event dispatcher: every connection notice becomes states, dialogs,
// history rows, the whiteboard run, analytics and the re-issue of a parked request.
#include "UI/ViewModel/connection_manager.h"

#include "l10n/app_localizations.h"

namespace {

using Status = ConnectionViewStatus;

bool isKnownStatus(Status status)
{
    const int n = static_cast<int>(status);
    return n >= static_cast<int>(Status::showPassPhraseInput) && n <= static_cast<int>(Status::dorvVersionError);
}

// The lock minutes that the wrong-code message names for the coming error number.
QString lockMinutesText(int errorNumber)
{
    if (errorNumber < 10)
        return QStringLiteral("1");
    if (errorNumber < 20)
        return QStringLiteral("5");
    return QStringLiteral("10");
}

} // namespace

ConnectionNotice ConnectionManager::makeNotice(ConnectionViewStatus status)
{
    ConnectionNotice n;
    n.status = status;
    return n;
}

QCoro::Task<> ConnectionManager::dispatch(ConnectionNotice notice) { co_await callbackManageConnectionView(std::move(notice)); }

QCoro::Task<> ConnectionManager::dispatchInternalError(ErrorCode code)
{
    ConnectionNotice notice = makeNotice(Status::internalError);
    notice.errorCode = code;
    co_await dispatch(notice);
}

QCoro::Task<> ConnectionManager::callbackManageConnectionView(ConnectionNotice notice)
{
    if (!isKnownStatus(notice.status)) {
        _logger.error("Malformed notice: " + std::to_string(static_cast<int>(notice.status)));
        co_await dispatchInternalError(ErrorCode::callbackManageConnectionViewError);
        co_return;
    }
    _logger.info("callbackManageConnectionView: " + toString(notice.status).toStdString());
    if (notice.status != Status::connecting && notice.status != Status::connected && notice.status != Status::canceled &&
        notice.status != Status::disconnected)
        _context->openAppWindow();
    _deps.googleAnalyticsManager->updateConnectionState(notice.status);

    bool stop = false;
    // Whether a keyword error ended the attempt; read for the history row afterwards.
    const bool keywordAttemptEnds = !(_isShowingKeyWordDialog && _keywordErrorCount < kKeywordErrorLimit);
    co_await handleNotice(notice, stop);
    if (stop)
        co_return;

    if (_deps.states.connectionMethod->state() == ConnectionMethodState::connectionHistory) {
        if (!_connectedHistoryIndex) {
            _logger.error("No history row for the connection");
            co_await showInternalError(ErrorCode::disconnectError);
            co_return;
        }
        co_await updateHistoryRow(notice, keywordAttemptEnds);
    }
    const bool ended = notice.status == Status::canceled || notice.status == Status::disconnected;
    if (ended)
        co_await reissueStandbyRequest();
    if (_isTerminating && ended) {
        _logger.info("Connection ended while terminating");
        _setTerminateFlag();
    }
}

QCoro::Task<> ConnectionManager::updateHistoryRow(const ConnectionNotice& notice, bool keywordAttemptEnded)
{
    const int id = *_connectedHistoryIndex;
    auto& list = *_connectionHistoryListManager;
    switch (notice.status) {
    case Status::connecting: list.changeStatus(id, ConnectionListState::connecting); break;
    case Status::connected: list.changeStatus(id, ConnectionListState::connected); break;
    case Status::canceled: list.changeStatus(id, ConnectionListState::canceled); break;
    case Status::connectionFailed:
    case Status::dorvVersionError:
        list.changeStatus(id, ConnectionListState::connectionFailed, lzd().lzdErrFailConnectPrj());
        break;
    case Status::pjNotFound:
        list.changeStatus(id, ConnectionListState::connectionFailed, lzd().lzdErrStrNoProjectorWasFound());
        break;
    case Status::keywordError:
        if (keywordAttemptEnded)
            list.changeStatus(id, ConnectionListState::connectionFailed, lzd().lzdErrStrWrongKeywordLimit());
        break;
    case Status::alreadyConnected:
        list.changeStatus(id, ConnectionListState::connectionFailed, lzd().lzdMsgUseByAnother());
        break;
    default: break;
    }
    co_return;
}

QCoro::Task<> ConnectionManager::reissueStandbyRequest()
{
    const auto parked = _deps.states.connectionStandby->state();
    if (parked->kind() != ConnectionStandbyState::Case::standby) {
        _logger.info("No parked request");
        co_return;
    }
    _logger.info("Re-issuing " + parked->toString().toStdString());
    switch (parked->method()) {
    case ConnectionMethod::connectionCode:
        co_await startConnectionCodeSearch(parked->connectionInfo().toString());
        break;
    case ConnectionMethod::history:
        co_await startHistoryConnectionSearch(parked->connectionInfo().value<ManagedConnectionInfo>());
        break;
    case ConnectionMethod::ipAddress:
        co_await startIPAddressConnectionSearch(parked->connectionInfo().toString());
        break;
    }
}

QCoro::Task<int> ConnectionManager::withScreenName(QString screenName, std::function<QCoro::Task<int>()> show)
{
    auto& analytics = *_deps.googleAnalyticsManager;
    const QString previous = analytics.screenName();
    analytics.sendScreenView(std::move(screenName));
    // A dialog still open when the exit begins counts as closed without a connection.
    const std::optional<int> result = co_await _exitGate.answer(show());
    analytics.sendScreenView(previous);
    co_return result.value_or(-1);
}

QCoro::Task<> ConnectionManager::handleNotice(const ConnectionNotice& notice, bool& stop)
{
    auto& state = *_deps.states.connectionState;
    auto& analytics = *_deps.googleAnalyticsManager;
    switch (notice.status) {
    case Status::showPassPhraseInput: {
        if (_isShowingPassPhraseDialog) {
            _logger.info("Passphrase dialog already open");
            stop = true;
            co_return;
        }
        _isShowingPassPhraseDialog = true;
        if (!notice.pjInfo) {
            _isShowingPassPhraseDialog = false;
            co_await dispatchInternalError(ErrorCode::showPassPhraseDialogError);
            stop = true;
            co_return;
        }
        if (!isMounted()) {
            _isShowingPassPhraseDialog = false;
            _logger.error("Passphrase dialog while not mounted");
            stop = true;
            co_return;
        }
        const int result = co_await withScreenName(QStringLiteral("PassphraseDialog"), [&] {
            return _context->showPassPhraseDialog(notice.pjInfo, *this);
        });
        _logger.info("showPassPhraseDialog result: " + std::to_string(result));
        _isShowingPassPhraseDialog = false;
        if (result == -1) {
            const auto kind = state.state()->kind();
            if (kind == ConnectionState::Case::wifiChangeError)
                disconnectWLAN();
            if (kind != ConnectionState::Case::connectionError && kind != ConnectionState::Case::connectionCodeError)
                {
                    const ConnectionNotice next = makeNotice(Status::canceled);
                    co_await dispatch(next);
                }
            _closeManageConnectionView();
        }
        break;
    }
    case Status::showKeywordInput: {
        if (_isShowingKeyWordDialog) {
            _logger.info("Keyword dialog already open");
            stop = true;
            co_return;
        }
        _isShowingKeyWordDialog = true;
        if (!notice.pjInfo) {
            _isShowingKeyWordDialog = false;
            co_await dispatchInternalError(ErrorCode::showKeyWordDialogError);
            stop = true;
            co_return;
        }
        if (!isMounted()) {
            _isShowingKeyWordDialog = false;
            _logger.error("Keyword dialog while not mounted");
            stop = true;
            co_return;
        }
        const int result = co_await withScreenName(QStringLiteral("KeywordDialog"), [&] {
            return _context->showKeyWordDialog(notice.pjInfo, *this);
        });
        _logger.info("showKeyWordDialog result: " + std::to_string(result));
        _isShowingKeyWordDialog = false;
        _keywordErrorCount = 0;
        if (result == -1) {
            if (state.state()->kind() != ConnectionState::Case::connectionError)
                {
                    const ConnectionNotice next = makeNotice(Status::canceled);
                    co_await dispatch(next);
                }
            if (!notice.pjInfo->isFindManualMode)
                disconnectWLAN();
        }
        break;
    }
    case Status::showConnectionListDialog: {
        if (_isShowingConnectionListDialog) {
            _logger.info("Same-code list dialog already open");
            stop = true;
            co_return;
        }
        _isShowingConnectionListDialog = true;
        if (notice.pjInfoList.empty()) {
            _isShowingConnectionListDialog = false;
            co_await dispatchInternalError(ErrorCode::showConnectionListDialogError);
            stop = true;
            co_return;
        }
        if (!isMounted()) {
            _isShowingConnectionListDialog = false;
            _logger.error("Same-code list dialog while not mounted");
            stop = true;
            co_return;
        }
        const int result = co_await withScreenName(QStringLiteral("SameConnectionCodeDialog"), [&] {
            return _context->showSameConnectionCodeListDialog(notice.pjInfoList, *this);
        });
        _logger.info("showSameConnectionCodeListDialog result: " + std::to_string(result));
        _isShowingConnectionListDialog = false;
        if (result == -1)
            {
                const ConnectionNotice next = makeNotice(Status::canceled);
                co_await dispatch(next);
            }
        break;
    }
    case Status::showConnectionRestrictionDialog: {
        _vexaUtilsUseCase->setConnectionRestrictionDialogShown(true);
        const int agreed = co_await withScreenName(QStringLiteral("ConnectionRestrictionDialog"),
                                                   [&]() -> QCoro::Task<int> {
                                                       const bool yes = co_await _context->showConnectionRestrictionDialog();
                                                       co_return yes ? 1 : 0;
                                                   });
        if (agreed != 1) {
            {
                const ConnectionNotice next = makeNotice(Status::canceled);
                co_await dispatch(next);
            }
            break;
        }
        if (!notice.pjInfo) {
            _logger.error("Restriction notice without its projector");
            co_await dispatchInternalError(ErrorCode::showConnectionRestrictionDialogError);
            stop = true;
            co_return;
        }
        if (!isExiting("restriction connect"))
            co_await _vexaUtilsUseCase->startConnect(notice.pjInfo, QString());
        break;
    }
    case Status::connecting: state.connecting(); break;
    case Status::connected: co_await handleConnected(notice, stop); break;
    case Status::canceled:
        state.canceled();
        _closeManageConnectionView();
        break;
    case Status::disconnected: co_await handleDisconnected(); break;
    case Status::connectionFailed:
        state.connectionError(lzd().lzdErrFailConnectPrj());
        _closeManageConnectionView();
        analytics.incrementConnectionFailedCount();
        if (!notice.failedStatus) {
            _logger.error("connectionFailed without its failure kind");
            break;
        }
        if (!notice.flag)
            disconnectWLAN();
        _sendConnectionFailedGA(*notice.failedStatus, notice.flag);
        break;
    case Status::pjNotFound:
        state.connectionError(lzd().lzdErrStrNoProjectorWasFound());
        _closeManageConnectionView();
        analytics.incrementConnectionFailedCount();
        _sendConnectionFailedGA(ConnectFailedStatusGA::pjNotFound, notice.flag);
        break;
    case Status::keywordError:
        if (_isShowingKeyWordDialog && _keywordErrorCount < kKeywordErrorLimit) {
            state.keywordError();
            ++_keywordErrorCount;
            break;
        }
        state.connectionError(lzd().lzdErrStrWrongKeywordLimit());
        _closeManageConnectionView();
        _sendConnectionFailedGA(ConnectFailedStatusGA::keywordError, notice.flag);
        break;
    case Status::connectionCodeSearchFailed: {
        const int errorNumber = _deps.states.connectionCodeLimit->value().attemptCount + 1;
        _logger.info("count: " + std::to_string(errorNumber));
        state.connectionCodeError(lzd().lzdErrConnectionCode(lockMinutesText(errorNumber)));
        _sendConnectionFailedGA(ConnectFailedStatusGA::connectionCodeSearchFailed, notice.flag);
        break;
    }
    case Status::alreadyConnected:
        state.connectionError(lzd().lzdMsgUseByAnother());
        _closeManageConnectionView();
        if (!notice.flag)
            disconnectWLAN();
        _sendConnectionFailedGA(ConnectFailedStatusGA::otherUserConnected, notice.flag);
        break;
    case Status::wifiChangeFailed:
        if (_isShowingPassPhraseDialog) {
            state.wifiChangeError();
            break;
        }
        {
            ConnectionNotice failed = makeNotice(Status::connectionFailed);
            failed.flag = false;
            failed.failedStatus = ConnectFailedStatusGA::wifiChangeFailed;
            co_await dispatch(failed);
        }
        break;
    case Status::internalError: {
        ErrorCode code = ErrorCode::unknown;
        if (notice.errorCode)
            code = *notice.errorCode;
        else
            _logger.error("internalError without its code");
        co_await showInternalError(code);
        if (!_isTerminating)
            terminateApp();
        stop = true;
        co_return;
    }
    case Status::dorvVersionError:
        co_await showOneButtonDialog(DialogType::error, lzd().lzdErrAppVersion1() + "\n" + lzd().lzdErrAppVersion2());
        state.connectionError(lzd().lzdErrFailConnectPrj());
        _closeManageConnectionView();
        analytics.incrementConnectionFailedCount();
        if (!notice.flag)
            disconnectWLAN();
        _sendConnectionFailedGA(ConnectFailedStatusGA::versionError, notice.flag);
        break;
    }
}

QCoro::Task<> ConnectionManager::handleConnected(const ConnectionNotice& notice, bool& stop)
{
    auto& states = _deps.states;
    auto& analytics = *_deps.googleAnalyticsManager;
    states.connectionState->connected();
    _connectedTime = _deps.clock->monotonicNow();
    const int connection = ++_connectionSerial;
    if (!notice.pjInfo) {
        co_await startDisconnect();
        _logger.error("connected without its projector");
        co_await dispatchInternalError(ErrorCode::connectedError);
        stop = true;
        co_return;
    }
    // After each wait: a connection that ended meanwhile gets no row, index or reports.
    const auto ended = [&] {
        if (states.connectionState->state()->kind() == ConnectionState::Case::connected && _connectionSerial == connection)
            return false;
        _logger.info("The connection ended while its connected notice was handled");
        stop = true;
        return true;
    };
    analytics.getConnectedTime();
    const PjInfoPtr pjInfo = notice.pjInfo;
    _isWirelessPath = pjInfo->bNetworkPathWireless;
    try {
        co_await _startFileReceive(pjInfo);
    } catch (const std::exception& e) {
        _logger.error(std::string("The whiteboard run did not start: ") + e.what());
    }
    if (ended())
        co_return;
    const bool isHistoryShown = states.visiblePjHistory->state();
    const ConnectionMethodState method = states.connectionMethod->state();
    const AppOption option = co_await _deps.appOptionUseCase->getAppOption();
    if (ended())
        co_return;
    states.connectionSharing->setSharingScreen(option.isConnectAndProjection);
    states.disconnectButton->disable();
    if (!isHistoryShown) {
        states.visiblePjHistory->show();
        co_await _deps.clock->sleepFor(kAddHistoryDelayAfterShow);
    } else if (method == ConnectionMethodState::ipAddress) {
        co_await _deps.clock->sleepFor(kAddHistoryDelayForIpAddress);
    }
    if (ended())
        co_return;
    co_await _connectionHistoryListManager->addItem(pjInfo);
    if (ended())
        co_return;
    _connectedHistoryIndex = _connectionHistoryListManager->currentIndex();
    _logger.info("ConnectedListIndex: " + std::to_string(*_connectedHistoryIndex));
    co_await waitDisconnectButtonDelay();
    if (ended())
        co_return;

    runInBackground(analytics.sendConnected(states.connectionMethod->state(), _connectionHistoryListManager->length() > 1,
                                            pjInfo->isFindManualMode,
                                            _connectionHistoryListManager->isPinned(*_connectedHistoryIndex)),
                    "Connection event");
    const AppOption current = co_await _deps.appOptionUseCase->getAppOption();
    analytics.sendConnectedSettings(current);
    runInBackground(analytics.sendProjectorInfo(pjInfo), "projector model query");
}

QCoro::Task<> ConnectionManager::waitDisconnectButtonDelay()
{
    co_await _deps.clock->sleepFor(kDisconnectButtonDelay);
    auto& states = _deps.states;
    if (states.connectionStandby->state()->kind() == ConnectionStandbyState::Case::standby) {
        states.disconnectButton->disable();
        co_return;
    }
    const auto current = states.connectionState->state();
    _logger.info("waitDisconnectTime connectionStatus: " + current->toString().toStdString());
    if (current->kind() == ConnectionState::Case::connected)
        states.disconnectButton->enable();
    else
        states.disconnectButton->disable();
}

QCoro::Task<> ConnectionManager::handleDisconnected()
{
    auto& states = _deps.states;
    if (_connectedHistoryIndex)
        _connectionHistoryListManager->changeStatus(*_connectedHistoryIndex, ConnectionListState::disconnected);
    _deps.getTwx2Usecase->endPolling();
    const AppOption option = co_await _deps.appOptionUseCase->getAppOption();
    if (option.isShowHistory) {
        _connectionHistoryListManager->moveUnderPinnedItem();
    } else {
        _connectionHistoryListManager->clear();
        states.visiblePjHistory->hide();
    }
    states.connectionState->disconnect();
    _closeManageConnectionView();
    const bool due = co_await _deps.googleAnalyticsManager->isShowSatisfactionSurveyDialog();
    if (due && isMounted())
        co_await _exitGate.closed(_context->showSatisfactionDialog());
    _deps.googleAnalyticsManager->sendConnectTimeEvent();
}

QCoro::Task<> ConnectionManager::callbackDisconnectReasonDialog(DisconnectReason reason)
{
    if (!isMounted()) {
        _logger.info("Disconnect reason while not mounted: " + toString(reason).toStdString());
        co_return;
    }
    switch (reason) {
    case DisconnectReason::none: break;
    case DisconnectReason::networkError:
        co_await showOneButtonDialog(DialogType::error, lzd().lzdErrStrNetworkError());
        break;
    case DisconnectReason::pjPowerOff:
        co_await showOneButtonDialog(DialogType::information, lzd().lzdErrStrNsDisconnectedFromPrj());
        break;
    case DisconnectReason::internalError:
        co_await showOneButtonDialog(DialogType::error, lzd().lzdErrAppVersion1() + "\n" + lzd().lzdErrAppVersion2());
        break;
    case DisconnectReason::other:
        co_await showInternalError(ErrorCode::disconnectError);
        break;
    }
}

void ConnectionManager::_closeManageConnectionView() { _vexaUtilsUseCase->setConnectionRestrictionDialogShown(false); }

void ConnectionManager::disconnectWLAN()
{
    if (!isExiting("disconnectWLAN"))
        _vexaUtilsUseCase->disconnectWLAN();
}

void ConnectionManager::_sendConnectionFailedGA(ConnectFailedStatusGA kind, bool isManual)
{
    const bool isPinned = _connectedHistoryIndex ? _connectionHistoryListManager->isPinned(*_connectedHistoryIndex) : false;
    _deps.googleAnalyticsManager->sendConnectionFailed(_deps.states.connectionMethod->state(), kind, isManual, isPinned);
}
