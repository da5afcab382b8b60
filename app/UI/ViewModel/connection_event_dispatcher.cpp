/*
 * Turns each connection notice into connection states, dialogs, history-row updates, the
 * whiteboard run, analytics and the re-issue of a parked request. callbackManageConnectionView
 * checks the status and brings the window forward for all but progress statuses. handleNotice then
 * does the per-status work, and afterwards, in history mode, updateHistoryRow copies the outcome
 * onto the connected row. Handlers can raise further notices through _dispatch, which loops back
 * into callbackManageConnectionView, so a nested notice is fully handled before its caller goes
 * on. Dialogs open through showConnectionDialog and withScreenName, which stop a second copy, a
 * missing argument, gone screens or a begun exit. handleConnected re-checks after each wait that
 * its connection is still the current one.
 */
#include "UI/ViewModel/connection_event_dispatcher.h"

#include "l10n/app_localizations.h"

namespace {

using Status = ConnectionViewStatus;

// Accepts only values whose underlying number lies from showPassPhraseInput through
// dorvVersionError; any other number cast into the enum counts as malformed.
bool isKnownStatus(Status status)
{
    const int n = static_cast<int>(status);
    return n >= static_cast<int>(Status::showPassPhraseInput) && n <= static_cast<int>(Status::dorvVersionError);
}

// The lock minutes that the wrong-code message names for the coming error number.
QString lockMinutesText(int errorNumber)
{
    // Error numbers up to 9 (including zero or negative) name 1 minute, 10 to 19 name 5 and 20
    // upward name 10; for example an attempt count of 9 gives error number 10 and "5".
    if (errorNumber < 10)
        return QStringLiteral("1");
    if (errorNumber < 20)
        return QStringLiteral("5");
    return QStringLiteral("10");
}

} // namespace

// _dispatch calls back into this object, so notices raised while one is handled re-enter
// callbackManageConnectionView on the same dispatcher.
ConnectionEventDispatcher::ConnectionEventDispatcher(ConnectionSession& session, ConnectionRequestArbiter& requests,
                                                     ConnectionManager& manager)
    : _session(session),
      _requests(requests),
      _manager(manager),
      _dispatch([this](ConnectionNotice notice) { return callbackManageConnectionView(std::move(notice)); })
{
}

QCoro::Task<> ConnectionEventDispatcher::dispatchInternalError(ErrorCode code)
{
    // Sent as a notice so it goes through the internalError case of handleNotice, which shows the
    // dialog and terminates the application.
    co_await dispatchNotice(_dispatch, Status::internalError, false, std::nullopt, code);
}

QCoro::Task<> ConnectionEventDispatcher::callbackManageConnectionView(ConnectionNotice notice)
{
    if (!isKnownStatus(notice.status)) {
        _session.logger.error("Malformed notice: " + std::to_string(static_cast<int>(notice.status)));
        co_await dispatchInternalError(ErrorCode::callbackManageConnectionViewError);
        co_return;
    }
    _session.logger.info("callbackManageConnectionView: " + toString(notice.status).toStdString());
    // Progress statuses leave the window as it is; every other status, whether a dialog or an
    // error, restores the main window first so what follows is shown in front.
    if (notice.status != Status::connecting && notice.status != Status::connected &&
        notice.status != Status::canceled && notice.status != Status::disconnected)
        _session.context->openAppWindow();
    _session.deps.googleAnalyticsManager->updateConnectionState(notice.status);

    bool stop = false;
    // Whether a keyword error ended the attempt; read for the history row afterwards.
    const bool keywordAttemptEnds = !(_isShowingKeyWordDialog && _keywordErrorCount < kKeywordErrorLimit);
    co_await handleNotice(notice, stop);
    // Set when a dialog was not shown, an internal error ended the handling or the connection
    // ended meanwhile; the history row and the standby re-issue are then skipped.
    if (stop)
        co_return;

    if (_session.states().connectionMethod->state() == ConnectionMethodState::connectionHistory) {
        // In history mode a row must have been recorded for the connection; without it the
        // handling ends in an internal error instead of writing a row.
        if (!_session.connectedHistoryIndex) {
            _session.logger.error("No history row for the connection");
            co_await _session.showInternalError(ErrorCode::disconnectError);
            co_return;
        }
        co_await updateHistoryRow(notice, keywordAttemptEnds);
    }
    // Only a canceled or disconnected notice frees the way for a parked request.
    const bool ended = notice.status == Status::canceled || notice.status == Status::disconnected;
    if (ended)
        co_await reissueStandbyRequest();
}

QCoro::Task<> ConnectionEventDispatcher::updateHistoryRow(const ConnectionNotice& notice, bool keywordAttemptEnded)
{
    // Caller guarantees connectedHistoryIndex is set. Statuses with no case here (dialog requests,
    // disconnected, connectionCodeSearchFailed, wifiChangeFailed, internalError) leave the row
    // unchanged; disconnected is written by handleDisconnected.
    const int id = *_session.connectedHistoryIndex;
    auto& list = *_session.connectionHistoryListManager;
    switch (notice.status) {
    case Status::connecting: list.changeStatus(id, ConnectionListState::connecting); break;
    case Status::connected: list.changeStatus(id, ConnectionListState::connected); break;
    case Status::canceled: list.changeStatus(id, ConnectionListState::canceled); break;
    case Status::connectionFailed:
    case Status::dorvVersionError:
        list.changeStatus(id, ConnectionListState::connectionFailed, _session.lzd().lzdErrFailConnectPrj());
        break;
    case Status::pjNotFound:
        list.changeStatus(id, ConnectionListState::connectionFailed, _session.lzd().lzdErrStrNoProjectorWasFound());
        break;
    case Status::keywordError:
        // A keyword error still retried inside the dialog leaves the row as it is; only the one
        // that ends the attempt marks it failed.
        if (keywordAttemptEnded)
            list.changeStatus(id, ConnectionListState::connectionFailed, _session.lzd().lzdErrStrWrongKeywordLimit());
        break;
    case Status::alreadyConnected:
        list.changeStatus(id, ConnectionListState::connectionFailed, _session.lzd().lzdMsgUseByAnother());
        break;
    default: break;
    }
    co_return;
}

QCoro::Task<> ConnectionEventDispatcher::reissueStandbyRequest()
{
    // Only a request in the standby case is started again, through the arbiter with its own method
    // and connection info.
    const auto parked = _session.states().connectionStandby->state();
    if (parked->kind() != ConnectionStandbyState::Case::standby) {
        _session.logger.info("No parked request");
        co_return;
    }
    _session.logger.info("Re-issuing " + parked->toString().toStdString());
    co_await _requests.startSearch(parked->method(), parked->connectionInfo());
}

template <class T>
QCoro::Task<std::optional<T>> ConnectionEventDispatcher::withScreenName(QString screenName,
                                                                        std::function<QCoro::Task<T>()> show)
{
    // Once the exit has begun no dialog opens: it counts as closed without an answer, as
    // does a dialog still open when the exit begins.
    if (_session.exitGate.isClosed())
        co_return std::nullopt;
    auto& analytics = *_session.deps.googleAnalyticsManager;
    // Read before the dialog's name is sent, so the screen in view before the dialog is reported
    // again once it closes.
    const QString previous = analytics.screenName();
    analytics.sendScreenView(std::move(screenName));
    const std::optional<T> result = co_await _session.exitGate.answer(std::move(show));
    analytics.sendScreenView(previous);
    co_return result;
}

// isShowing is the member flag of the dialog kind; it stays true across the wait, so a second
// notice of that kind while the dialog is open returns none.
QCoro::Task<std::optional<ConnectionDialogResult>> ConnectionEventDispatcher::showConnectionDialog(
    bool& isShowing, ConnectionDialogKind kind, bool hasArgument,
    std::function<QCoro::Task<ConnectionDialogResult>()> show)
{
    if (isShowing) {
        _session.logger.info(std::string(kind.name) + ": already open");
        co_return std::nullopt;
    }
    if (!hasArgument) {
        co_await dispatchInternalError(kind.missingArgument);
        co_return std::nullopt;
    }
    if (!_session.isMounted()) {
        _session.logger.error(std::string(kind.name) + ": not mounted");
        co_return std::nullopt;
    }
    isShowing = true;
    const ConnectionDialogResult result =
        (co_await withScreenName(kind.screenName, std::move(show))).value_or(ConnectionDialogResult::closed);
    // The log writes 0 for connected and -1 for every other result.
    _session.logger.info(std::string(kind.name) +
                         " result: " + (result == ConnectionDialogResult::connected ? "0" : "-1"));
    isShowing = false;
    co_return result;
}

// Sets stop when the caller must skip the history row and the standby re-issue.
QCoro::Task<> ConnectionEventDispatcher::handleNotice(const ConnectionNotice& notice, bool& stop)
{
    auto& state = *_session.states().connectionState;
    auto& analytics = *_session.deps.googleAnalyticsManager;
    switch (notice.status) {
    case Status::showPassPhraseInput: {
        const auto result = co_await showConnectionDialog(
            _isShowingPassPhraseDialog,
            {"showPassPhraseDialog", QStringLiteral("PassphraseDialog"), ErrorCode::showPassPhraseDialogError},
            notice.pjInfo != nullptr, [&] { return _session.context->showPassPhraseDialog(notice.pjInfo, _manager); });
        // Not shown at all: nothing further is done for this notice.
        if (!result) {
            stop = true;
            co_return;
        }
        if (*result == ConnectionDialogResult::closed) {
            // A connection or connection-code error is already the state, and sending canceled
            // would replace it through state.canceled(); after a Wi-Fi change error the access
            // point is also left.
            const auto kind = state.state()->kind();
            if (kind == ConnectionState::Case::wifiChangeError)
                disconnectWLAN();
            if (kind != ConnectionState::Case::connectionError && kind != ConnectionState::Case::connectionCodeError)
                co_await dispatchNotice(_dispatch, Status::canceled);
            _closeManageConnectionView();
        }
        break;
    }
    case Status::showKeywordInput: {
        const auto result = co_await showConnectionDialog(
            _isShowingKeyWordDialog,
            {"showKeyWordDialog", QStringLiteral("KeywordDialog"), ErrorCode::showKeyWordDialogError},
            notice.pjInfo != nullptr, [&] { return _session.context->showKeyWordDialog(notice.pjInfo, _manager); });
        if (!result) {
            stop = true;
            co_return;
        }
        // Reset whatever the keyword dialog's result, so the next keyword dialog starts counting
        // from zero.
        _keywordErrorCount = 0;
        if (*result == ConnectionDialogResult::closed) {
            if (state.state()->kind() != ConnectionState::Case::connectionError)
                co_await dispatchNotice(_dispatch, Status::canceled);
            // The access point is left only when the projector was not found in manual mode.
            if (!notice.pjInfo->isFindManualMode)
                disconnectWLAN();
        }
        break;
    }
    case Status::showConnectionListDialog: {
        const auto result = co_await showConnectionDialog(
            _isShowingConnectionListDialog,
            {"showSameConnectionCodeListDialog", QStringLiteral("SameConnectionCodeDialog"),
             ErrorCode::showConnectionListDialogError},
            !notice.pjInfoList.empty(),
            [&] { return _session.context->showSameConnectionCodeListDialog(notice.pjInfoList, _manager); });
        if (!result) {
            stop = true;
            co_return;
        }
        if (*result == ConnectionDialogResult::closed)
            co_await dispatchNotice(_dispatch, Status::canceled);
        break;
    }
    case Status::showConnectionRestrictionDialog: {
        // Set before the dialog; _closeManageConnectionView sets it back to false on cancel,
        // failures and disconnect.
        _session.vexaUtilsUseCase->setConnectionRestrictionDialogShown(true);
        const std::optional<bool> agreed =
            co_await withScreenName<bool>(QStringLiteral("ConnectionRestrictionDialog"),
                                          [&] { return _session.context->showConnectionRestrictionDialog(); });
        // Cancel, or no answer because the exit began, cancels the attempt.
        if (!agreed.value_or(false)) {
            co_await dispatchNotice(_dispatch, Status::canceled);
            break;
        }
        if (!notice.pjInfo) {
            _session.logger.error("Restriction notice without its projector");
            co_await dispatchInternalError(ErrorCode::showConnectionRestrictionDialogError);
            stop = true;
            co_return;
        }
        // The connect runs only while no exit has begun; startEngineWork is called before it and
        // engineWorkStarted receives its result.
        if (!_session.isExiting("restriction connect")) {
            _session.startEngineWork();
            _session.engineWorkStarted(co_await _session.vexaUtilsUseCase->startConnect(notice.pjInfo, QString()));
        }
        break;
    }
    case Status::connecting: state.connecting(); break;
    case Status::connected: co_await handleConnected(notice, stop); break;
    case Status::canceled:
        state.canceled();
        _closeManageConnectionView();
        break;
    case Status::disconnected: co_await handleDisconnected(); break;
    // notice.flag is what the analytics report receives as isManual; when it is false the access
    // point is also left. Without failedStatus the error state and failure count still change, but
    // no disconnect or report follows.
    case Status::connectionFailed:
        state.connectionError(_session.lzd().lzdErrFailConnectPrj());
        _closeManageConnectionView();
        analytics.incrementConnectionFailedCount();
        if (!notice.failedStatus) {
            _session.logger.error("connectionFailed without its failure kind");
            break;
        }
        if (!notice.flag)
            disconnectWLAN();
        _sendConnectionFailedGA(*notice.failedStatus, notice.flag);
        break;
    case Status::pjNotFound:
        state.connectionError(_session.lzd().lzdErrStrNoProjectorWasFound());
        _closeManageConnectionView();
        analytics.incrementConnectionFailedCount();
        _sendConnectionFailedGA(ConnectFailedStatusGA::pjNotFound, notice.flag);
        break;
    case Status::keywordError:
        // With the keyword dialog open, errors at counts 0, 1 and 2 only set keywordError; the
        // fourth finds a count of 3 and ends the attempt, as does any keyword error while the
        // dialog is closed.
        if (_isShowingKeyWordDialog && _keywordErrorCount < kKeywordErrorLimit) {
            state.keywordError();
            ++_keywordErrorCount;
            break;
        }
        state.connectionError(_session.lzd().lzdErrStrWrongKeywordLimit());
        _closeManageConnectionView();
        _sendConnectionFailedGA(ConnectFailedStatusGA::keywordError, notice.flag);
        break;
    case Status::connectionCodeSearchFailed: {
        // The coming error number is the attempt count so far plus one; for example 9 attempts
        // give 10, whose message names 5 minutes. This case neither closes the view nor increments
        // the failure count.
        const int errorNumber = _session.states().connectionCodeLimit->value().attemptCount + 1;
        _session.logger.info("count: " + std::to_string(errorNumber));
        state.connectionCodeError(_session.lzd().lzdErrConnectionCode(lockMinutesText(errorNumber)));
        _sendConnectionFailedGA(ConnectFailedStatusGA::connectionCodeSearchFailed, notice.flag);
        break;
    }
    case Status::alreadyConnected:
        state.connectionError(_session.lzd().lzdMsgUseByAnother());
        _closeManageConnectionView();
        if (!notice.flag)
            disconnectWLAN();
        _sendConnectionFailedGA(ConnectFailedStatusGA::otherUserConnected, notice.flag);
        break;
    case Status::wifiChangeFailed:
        // With the passphrase dialog open the error is shown there, and closing the dialog then
        // leaves the access point; otherwise it is re-sent as connectionFailed with flag false, so
        // the access point is left and the failure reported.
        if (_isShowingPassPhraseDialog) {
            state.wifiChangeError();
            break;
        }
        co_await dispatchNotice(_dispatch, Status::connectionFailed, false, ConnectFailedStatusGA::wifiChangeFailed);
        break;
    case Status::internalError: {
        // A notice without its code still ends the application, under ErrorCode::unknown.
        ErrorCode code = ErrorCode::unknown;
        if (notice.errorCode)
            code = *notice.errorCode;
        else
            _session.logger.error("internalError without its code");
        co_await _session.showInternalError(code);
        if (!_session.isTerminating)
            _session.terminateApp();
        stop = true;
        co_return;
    }
    case Status::dorvVersionError:
        // The version dialog is awaited, so the state changes only after the user closes it.
        co_await _session.showOneButtonDialog(DialogType::error, _session.lzd().lzdErrAppVersion1() + "\n" +
                                                                     _session.lzd().lzdErrAppVersion2());
        state.connectionError(_session.lzd().lzdErrFailConnectPrj());
        _closeManageConnectionView();
        analytics.incrementConnectionFailedCount();
        if (!notice.flag)
            disconnectWLAN();
        _sendConnectionFailedGA(ConnectFailedStatusGA::versionError, notice.flag);
        break;
    }
}

// Records the connected state and a new connection serial, then starts the whiteboard run, reveals
// the history, adds the row, and after the disconnect-button delay sends analytics. Every wait is
// followed by ended(), which stops the method once the state left connected or a later connection
// raised the serial.
QCoro::Task<> ConnectionEventDispatcher::handleConnected(const ConnectionNotice& notice, bool& stop)
{
    const auto& states = _session.states();
    auto& analytics = *_session.deps.googleAnalyticsManager;
    states.connectionState->connected();
    _session.connectedTime = _session.deps.clock->monotonicNow();
    const int connection = ++_session.connectionSerial;
    // A connected notice without its projector is undone by a disconnect and reported as an
    // internal error.
    if (!notice.pjInfo) {
        co_await _requests.startDisconnect();
        _session.logger.error("connected without its projector");
        co_await dispatchInternalError(ErrorCode::connectedError);
        stop = true;
        co_return;
    }
    // After each wait: a connection that ended meanwhile gets no row, index or reports.
    const auto ended = [&] {
        if (states.connectionState->state()->kind() == ConnectionState::Case::connected &&
            _session.connectionSerial == connection)
            return false;
        _session.logger.info("The connection ended while its connected notice was handled");
        stop = true;
        return true;
    };
    analytics.getConnectedTime();
    const PjInfoPtr pjInfo = notice.pjInfo;
    _session.isWirelessPath = pjInfo->bNetworkPathWireless;
    // A whiteboard run that fails to start is only logged; the connection goes on without it.
    try {
        co_await _startFileReceive(pjInfo);
    } catch (const std::exception& e) {
        _session.logger.error(std::string("The whiteboard run did not start: ") + e.what());
    }
    if (ended())
        co_return;
    // Read before any wait, so the delay below depends on the history visibility and method at the
    // moment of connecting.
    const bool isHistoryShown = states.visiblePjHistory->state();
    const ConnectionMethodState method = states.connectionMethod->state();
    const AppOption option = co_await _session.deps.appOptionUseCase->getAppOption();
    if (ended())
        co_return;
    states.connectionSharing->setSharingScreen(option.isConnectAndProjection);
    // Kept disabled until waitDisconnectButtonDelay decides after its wait.
    states.disconnectButton->disable();
    // A newly shown history waits 1200 ms before the row is added; an already shown history waits
    // 500 ms only for an IP-address connection, and otherwise not at all.
    if (!isHistoryShown) {
        states.visiblePjHistory->show();
        co_await _session.deps.clock->sleepFor(kAddHistoryDelayAfterShow);
    } else if (method == ConnectionMethodState::ipAddress) {
        co_await _session.deps.clock->sleepFor(kAddHistoryDelayForIpAddress);
    }
    if (ended())
        co_return;
    co_await _session.connectionHistoryListManager->addItem(pjInfo);
    if (ended())
        co_return;
    // Read after addItem so it points at the new row; updateHistoryRow, the failure report and
    // handleDisconnected use it.
    _session.connectedHistoryIndex = _session.connectionHistoryListManager->currentIndex();
    _session.logger.info("ConnectedListIndex: " + std::to_string(*_session.connectedHistoryIndex));
    co_await waitDisconnectButtonDelay();
    if (ended())
        co_return;

    // Not awaited; the report runs in the background under the session's tasks.
    _session.runInBackground(
        analytics.sendConnected(states.connectionMethod->state(), _session.connectionHistoryListManager->length() > 1,
                                pjInfo->isFindManualMode,
                                _session.connectionHistoryListManager->isPinned(*_session.connectedHistoryIndex)),
        "Connection event");
    // Read again because the options may have changed during the delays above.
    const AppOption current = co_await _session.deps.appOptionUseCase->getAppOption();
    if (ended())
        co_return;
    analytics.sendConnectedSettings(current);
    _session.runInBackground(analytics.sendProjectorInfo(pjInfo), "projector model query");
}

// After 4000 ms the disconnect button is enabled only when no request is parked in standby and the
// state is still connected.
QCoro::Task<> ConnectionEventDispatcher::waitDisconnectButtonDelay()
{
    co_await _session.deps.clock->sleepFor(kDisconnectButtonDelay);
    const auto& states = _session.states();
    if (states.connectionStandby->state()->kind() == ConnectionStandbyState::Case::standby) {
        states.disconnectButton->disable();
        co_return;
    }
    const auto current = states.connectionState->state();
    _session.logger.info("waitDisconnectTime connectionStatus: " + current->toString().toStdString());
    if (current->kind() == ConnectionState::Case::connected)
        states.disconnectButton->enable();
    else
        states.disconnectButton->disable();
}

// Marks the connected row disconnected and stops the polling, then keeps the history under the
// pinned rows or clears and hides it, depending on the isShowHistory option. The state becomes
// disconnected before the satisfaction dialog, which shows only when due and while the screens are
// mounted.
QCoro::Task<> ConnectionEventDispatcher::handleDisconnected()
{
    const auto& states = _session.states();
    if (_session.connectedHistoryIndex)
        _session.connectionHistoryListManager->changeStatus(*_session.connectedHistoryIndex,
                                                            ConnectionListState::disconnected);
    _session.deps.getTwx2Usecase->endPolling();
    const AppOption option = co_await _session.deps.appOptionUseCase->getAppOption();
    if (option.isShowHistory) {
        _session.connectionHistoryListManager->moveUnderPinnedItem();
    } else {
        _session.connectionHistoryListManager->clear();
        states.visiblePjHistory->hide();
    }
    states.connectionState->disconnect();
    _closeManageConnectionView();
    const bool due = co_await _session.deps.googleAnalyticsManager->isShowSatisfactionSurveyDialog();
    if (due && _session.isMounted())
        co_await _session.exitGate.closed([this] { return _session.context->showSatisfactionDialog(); });
    _session.deps.googleAnalyticsManager->sendConnectTimeEvent();
}

// Reasons that arrive while unmounted are only logged. internalError shows the application-version
// message, other shows the internal-error dialog with disconnectError, and none shows nothing.
QCoro::Task<> ConnectionEventDispatcher::callbackDisconnectReasonDialog(DisconnectReason reason)
{
    if (!_session.isMounted()) {
        _session.logger.info("Disconnect reason while not mounted: " + toString(reason).toStdString());
        co_return;
    }
    switch (reason) {
    case DisconnectReason::none: break;
    case DisconnectReason::networkError:
        co_await _session.showOneButtonDialog(DialogType::error, _session.lzd().lzdErrStrNetworkError());
        break;
    case DisconnectReason::pjPowerOff:
        co_await _session.showOneButtonDialog(DialogType::information, _session.lzd().lzdErrStrNsDisconnectedFromPrj());
        break;
    case DisconnectReason::internalError:
        co_await _session.showOneButtonDialog(DialogType::error, _session.lzd().lzdErrAppVersion1() + "\n" +
                                                                     _session.lzd().lzdErrAppVersion2());
        break;
    case DisconnectReason::other: co_await _session.showInternalError(ErrorCode::disconnectError); break;
    }
}

// Its only effect is clearing the restriction-dialog flag set in the
// showConnectionRestrictionDialog case.
void ConnectionEventDispatcher::_closeManageConnectionView()
{
    _session.vexaUtilsUseCase->setConnectionRestrictionDialogShown(false);
}

void ConnectionEventDispatcher::disconnectWLAN()
{
    _session.vexaUtilsUseCase->disconnectWLAN();
}

void ConnectionEventDispatcher::_sendConnectionFailedGA(ConnectFailedStatusGA kind, bool isManual)
{
    // A failure with no recorded history row counts as not pinned.
    const bool isPinned = _session.connectedHistoryIndex
                              ? _session.connectionHistoryListManager->isPinned(*_session.connectedHistoryIndex)
                              : false;
    _session.deps.googleAnalyticsManager->sendConnectionFailed(_session.states().connectionMethod->state(), kind,
                                                               isManual, isPinned);
}
