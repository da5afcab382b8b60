/*
 * Serves the connection requests against the session's shared state. A search first asks
 * _isNeedExclusiveConnection whether another connection is up or ending; if so, the request is
 * parked in the standby state or dropped. Otherwise the search sets the method, sends a connecting
 * notice and hands the request to the engine use case. Each call that starts engine work sits
 * between startEngineWork and engineWorkStarted, and each call that ends it follows
 * engineEndRequested, so the exit knows what the engine is doing. Most entry points drop
 * themselves once the session is terminating, and check again after each await, since the exit may
 * begin while they wait.
 */
#include "UI/ViewModel/connection_request_arbiter.h"

#include <variant>

ConnectionRequestArbiter::ConnectionRequestArbiter(ConnectionSession& session, ConnectionNoticeDispatch dispatch)
    : _session(session), _dispatch(std::move(dispatch))
{
}

// Returns true when the caller must not search (parked, replaced or exiting) and false when no
// connection is up or ending. While canceling or disconnecting, the request parks at once. A
// connecting attempt is cancelled and the request parks. A connected one is disconnected first and
// then checked again.
QCoro::Task<bool> ConnectionRequestArbiter::_isNeedExclusiveConnection(ConnectionRequestInfo connectionInfo,
                                                                       ConnectionMethod method, int request)
{
    const auto& states = _session.states();
    const ConnectionState::Case current = states.connectionState->state()->kind();
    switch (current) {
    case ConnectionState::Case::canceling:
    case ConnectionState::Case::disconnecting: break;
    case ConnectionState::Case::connected: {
        // Waits out the disconnect, including its minimum connected time; if the state is no
        // longer connected or the exit has begun, it returns at once.
        co_await startDisconnect();
        // Only the last request is held: a newer one that came during the wait replaces this one.
        if (request != _requestSerial) {
            _session.logger.info(toString(method).toStdString() + " request replaced by a newer one");
            co_return true;
        }
        // The exit ends the connection itself, so this request is only dropped.
        if (_session.isTerminating)
            co_return true;
        // The connection may have ended by itself, or another begun, meanwhile: check afresh.
        const bool parked = co_await _isNeedExclusiveConnection(std::move(connectionInfo), method, request);
        co_return parked;
    }
    // Cancels the attempt through cancelConnect, which does nothing once exiting; the request then
    // parks until the cancel ends.
    case ConnectionState::Case::connecting: cancelConnect(); break;
    // Idle: clears the standby state, so a request parked earlier gives way to this one.
    default: states.connectionStandby->reset(); co_return false;
    }
    // One request stays parked at a time: the previous parked history row goes back to
    // disconnected before this request replaces it.
    releaseParkedRow();
    // A parked history request's row shows connecting while it waits.
    if (const auto* row = std::get_if<ManagedConnectionInfo>(&connectionInfo))
        _session.connectionHistoryListManager->changeStatus(row->index, ConnectionListState::connecting);
    states.connectionStandby->standby(method, std::move(connectionInfo));
    co_return true;
}

QCoro::Task<> ConnectionRequestArbiter::startConnectionCodeSearch(QString code)
{
    co_await startSearch(ConnectionMethod::connectionCode, code);
}

QCoro::Task<> ConnectionRequestArbiter::startIPAddressConnectionSearch(QString ipAddress)
{
    co_await startSearch(ConnectionMethod::ipAddress, ipAddress);
}

QCoro::Task<> ConnectionRequestArbiter::startHistoryConnectionSearch(ManagedConnectionInfo row)
{
    co_await startSearch(ConnectionMethod::history, std::move(row));
}

QCoro::Task<> ConnectionRequestArbiter::startSearch(ConnectionMethod method, ConnectionRequestInfo connectionInfo)
{
    const auto& useCase = _session.vexaUtilsUseCase;
    if (!useCase)
        co_return;
    // Once the exit has begun, no search starts: neither a new request nor one parked before,
    // which the end of the connection would otherwise re-issue while the engine is released.
    if (_session.isExiting("search"))
        co_return;
    // Each search takes a new serial. For example, request 3 waits in a disconnect while request 4
    // arrives; request 3 then sees serial 4 and drops itself.
    const int request = ++_requestSerial;
    const bool parked = co_await _isNeedExclusiveConnection(connectionInfo, method, request);
    // The exclusivity check may have awaited a disconnect, during which the exit may have begun.
    if (_session.isExiting("search"))
        co_return;
    if (parked) {
        if (const auto* row = std::get_if<ManagedConnectionInfo>(&connectionInfo))
            _session.logger.info("HistoryConnection id: " + std::to_string(row->index) + " standby");
        else
            _session.logger.info(toString(method).toStdString() + " standby");
        co_return;
    }
    const auto& states = _session.states();
    // Defaults for the failure path: manual mode and the code-search error, changed per method
    // below.
    std::int32_t result = 0;
    bool isManual = true;
    ErrorCode error = ErrorCode::connectionCodeSearchError;
    switch (method) {
    case ConnectionMethod::connectionCode: {
        const QString code = std::get<QString>(connectionInfo);
        states.connectionMethod->useConnectionCodeConnection();
        co_await dispatchNotice(_dispatch, ConnectionViewStatus::connecting);
        // The connecting notice's handling is awaited, and the exit may begin during it; the
        // engine is then not asked.
        if (_session.isExiting("code search"))
            co_return;
        // Counts a new piece of engine work and marks an attempt under way before the engine is
        // asked.
        _session.startEngineWork();
        result = useCase->startConnectionCodeSearch(code);
        // A code of four characters counts as manual; any other length does not.
        isManual = code.size() == 4;
        break;
    }
    case ConnectionMethod::ipAddress:
        states.connectionMethod->useIPAddressConnection();
        co_await dispatchNotice(_dispatch, ConnectionViewStatus::connecting);
        if (_session.isExiting("IP address search"))
            co_return;
        _session.startEngineWork();
        result = useCase->startIPAddressConnectionSearch(std::get<QString>(connectionInfo));
        error = ErrorCode::ipAddressConnectError;
        break;
    case ConnectionMethod::history: {
        const auto row = std::get<ManagedConnectionInfo>(connectionInfo);
        states.connectionMethod->useConnectionHistoryConnection();
        // Remembered so that cancel and disconnect can update this row's status.
        _session.connectedHistoryIndex = row.index;
        co_await dispatchNotice(_dispatch, ConnectionViewStatus::connecting);
        if (_session.isExiting("history search"))
            co_return;
        _session.startEngineWork();
        result = useCase->startHistoryConnectionSearch(row.connectionHistoryInfo);
        isManual = row.connectionHistoryInfo.isConnectedManual;
        break;
    }
    }
    // A non-zero result means nothing started, so no attempt stays marked as under way.
    _session.engineWorkStarted(result);
    if (result == 0)
        co_return;
    _session.logger.error("Search did not start: " + std::to_string(result));
    // The internal-error dialog is awaited before the failure notice is sent.
    co_await _session.showInternalError(error);
    co_await dispatchNotice(_dispatch, ConnectionViewStatus::connectionFailed, isManual,
                            ConnectFailedStatusGA::internal);
}

QCoro::Task<int> ConnectionRequestArbiter::startConnect(PjInfoPtr pjInfo, std::optional<QString> keyword)
{
    // A dialog left open at exit may still be answered: the engine is no longer asked.
    if (_session.isExiting("startConnect"))
        co_return -1;
    // The connecting notice goes out before the interval wait below.
    co_await dispatchNotice(_dispatch, ConnectionViewStatus::connecting);
    const Clock& clock = *_session.deps.clock;
    // Spaces engine connects by kStartConnectInterval. A call 2000 ms after the previous one
    // returned sleeps 3000 ms, while one 6000 ms later does not wait. The first call never waits.
    if (_lastStartConnectTime) {
        const auto rest = kStartConnectInterval - (clock.monotonicNow() - *_lastStartConnectTime);
        if (rest.count() > 0) {
            _session.logger.info("Keyword Sleep time: " + std::to_string(rest.count()) + " ms");
            co_await _session.deps.clock->sleepFor(rest);
        }
    }
    // The sleep may outlast the start of the exit.
    if (_session.isExiting("startConnect"))
        co_return -1;
    _session.startEngineWork();
    const std::int32_t result = co_await _session.vexaUtilsUseCase->startConnect(pjInfo, keyword.value_or(QString()));
    _session.engineWorkStarted(result);
    // Timed from the engine's return, whether it succeeded or not.
    _lastStartConnectTime = clock.monotonicNow();
    // On failure, the manual flag of the failure notice comes from the projector info.
    if (result != 0)
        co_await dispatchNotice(_dispatch, ConnectionViewStatus::connectionFailed, pjInfo->isFindManualMode,
                                ConnectFailedStatusGA::internal);
    _session.logger.info("startConnect result: " + std::to_string(result));
    co_return result;
}

QCoro::Task<int> ConnectionRequestArbiter::startSimpleAPConnect(PjInfoPtr pjInfo, QString passPhrase,
                                                                bool isSavePassPhrase)
{
    if (_session.isExiting("startSimpleAPConnect"))
        co_return -1;
    // Not waited for: the engine's answer may come while the notice is still handled.
    _session.runInBackground(dispatchNotice(_dispatch, ConnectionViewStatus::connecting), "connecting");
    const ConnectPreSearchInfo info{ConnectMode::easy, std::move(passPhrase), isSavePassPhrase};
    _session.startEngineWork();
    const std::int32_t result = co_await _session.vexaUtilsUseCase->connectToSimpleAP(pjInfo, info, isSavePassPhrase);
    _session.engineWorkStarted(result);
    _session.logger.info("startSimpleAPConnect result: " + std::to_string(result));
    co_return result;
}

void ConnectionRequestArbiter::cancelConnect()
{
    // The exit cancels a running attempt itself.
    if (_session.isExiting("cancelConnect"))
        return;
    cancelAttempt();
}

void ConnectionRequestArbiter::releaseParkedRow()
{
    // Only a parked history request has a row to release; code and IP address requests carry no
    // row.
    const auto parked = _session.states().connectionStandby->state();
    if (parked->kind() != ConnectionStandbyState::Case::standby)
        return;
    if (const auto* row = std::get_if<ManagedConnectionInfo>(&parked->connectionInfo()))
        _session.connectionHistoryListManager->changeStatus(row->index, ConnectionListState::disconnected);
}

// Order: any parked request is dropped, the connecting history row is marked canceling, the state
// turns to canceling, then the engine is asked. The engine is asked only if a use case exists.
void ConnectionRequestArbiter::cancelAttempt()
{
    const auto& states = _session.states();
    if (states.connectionStandby->state()->kind() == ConnectionStandbyState::Case::standby) {
        releaseParkedRow();
        states.connectionStandby->reset();
    }
    if (states.connectionMethod->state() == ConnectionMethodState::connectionHistory) {
        if (_session.connectedHistoryIndex)
            _session.connectionHistoryListManager->changeStatus(*_session.connectedHistoryIndex,
                                                                ConnectionListState::canceling);
        else
            _session.logger.error("cancelConnect: no history row");
    }
    states.connectionState->canceling();
    // Marks any work under way as ending before the engine is asked to cancel.
    if (_session.vexaUtilsUseCase) {
        _session.engineEndRequested();
        _session.vexaUtilsUseCase->cancelConnect();
    }
}

QCoro::Task<> ConnectionRequestArbiter::startDisconnect()
{
    // The exit disconnects itself.
    if (_session.isExiting("startDisconnect"))
        co_return;
    auto& state = *_session.states().connectionState;
    if (state.state()->kind() != ConnectionState::Case::connected) {
        _session.logger.error("startDisconnect while " + state.state()->toString().toStdString());
        co_return;
    }
    // The connection may end by itself meanwhile, and another one begin, which this request
    // was not about; then there is nothing to end.
    const int connection = _session.connectionSerial;
    // The test is run again after the minimum-time wait, so a connection that ended meanwhile, or
    // a new one with another serial, is left alone.
    co_await disconnect([this, &state, connection] {
        return state.state()->kind() == ConnectionState::Case::connected && _session.connectionSerial == connection;
    });
}

QCoro::Task<> ConnectionRequestArbiter::disconnectAtExit()
{
    // Whatever the screens show: a dialog the exit closed may have reported an end already.
    co_await disconnect([this] { return _session.engineWorkUnderWay() == ConnectionSession::EngineWork::connection; });
}

QCoro::Task<> ConnectionRequestArbiter::disconnect(std::function<bool()> isStillUp)
{
    // Nothing to do when the connection is already down or the engine has reported this
    // connection's end.
    if (!isStillUp() || _session.isConnectionEndReported("startDisconnect"))
        co_return;
    // Without a connected time there is no wait, and the disconnect goes ahead at once.
    if (!_session.connectedTime) {
        _session.logger.error("startDisconnect: connected time unknown");
    } else {
        // Waits out the rest of kMinConnectedTime. A disconnect 3000 ms after connecting sleeps
        // 5000 ms; at 8000 ms or later it goes on at once.
        const auto rest = kMinConnectedTime - (_session.deps.clock->monotonicNow() - *_session.connectedTime);
        if (rest.count() > 0) {
            _session.logger.info("Disconnect Wait Time: " + std::to_string(rest.count()) + " ms");
            co_await _session.deps.clock->sleepFor(rest);
            if (!isStillUp()) {
                _session.logger.info("startDisconnect: ended meanwhile, " +
                                     _session.states().connectionState->state()->toString().toStdString());
                co_return;
            }
            if (_session.isConnectionEndReported("startDisconnect"))
                co_return;
        }
    }
    // Polling stops before the row and the state turn to disconnecting and the engine is asked to
    // end.
    _session.deps.getTwx2Usecase->endPolling();
    if (_session.connectedHistoryIndex)
        _session.connectionHistoryListManager->changeStatus(*_session.connectedHistoryIndex,
                                                            ConnectionListState::disconnecting);
    else
        _session.logger.error("startDisconnect: no history row");
    _session.states().connectionState->disconnecting();
    // Marks the work as ending before the engine call.
    _session.engineEndRequested();
    const std::int32_t result = _session.vexaUtilsUseCase->startDisconnect();
    _session.logger.info("startDisconnect result: " + std::to_string(result));
}

void ConnectionRequestArbiter::setBandwidthControl(BandwidthControl control)
{
    if (_session.isExiting("setBandwidthControl"))
        return;
    if (_session.states().connectionState->state()->kind() != ConnectionState::Case::connected ||
        !_session.vexaUtilsUseCase) {
        _session.logger.error("setBandwidthControl while not connected");
        return;
    }
    // An unknown wireless path is passed as false.
    _session.vexaUtilsUseCase->setBandwidthControl(control, _session.isWirelessPath.value_or(false));
}

void ConnectionRequestArbiter::setScreenSharingStatus(bool isSharing)
{
    // Does nothing when there is no use case or the exit has begun.
    if (_session.vexaUtilsUseCase && !_session.isExiting("setScreenSharingStatus"))
        _session.vexaUtilsUseCase->setScreenSharingStatus(isSharing);
}
