#pragma once

#include "Entity/errror_param.h"
#include "UI/ViewModel/connection_request_arbiter.h"
#include "UI/ViewModel/connection_session.h"
#include "Utility/async_event.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>

class ConnectionEventDispatcher;

// The connection manager's start-up (engine library, history list, firewall, engine
// initialisation, Wi-Fi, location) and its exit (the end of the connection within its bound,
// the whiteboard run, the release of the engine).
class ConnectionManagerLifecycle {
public:
    static constexpr std::chrono::milliseconds kTerminateWaitTime{30000};

    ConnectionManagerLifecycle(ConnectionSession& session, ConnectionRequestArbiter& requests,
                               ConnectionEventDispatcher& dispatcher);

    // Start-up, in this order: the engine use case and the history list, then the firewall,
    // the engine's initialisation, Wi-Fi and location.
    QCoro::Task<> connectionManagerInitialize();
    QCoro::Task<> initialize();

    // At exit: ends the connection (waiting at most 30 s), waits for the whiteboard run and
    // releases the engine.
    QCoro::Task<> dispose();
    // A cancel or disconnect has been fully handled while exiting: the exit goes on.
    void _setTerminateFlag();

private:
    QCoro::Task<> _waitForTerminate();
    QCoro::Task<> locationCheck();
    QCoro::Task<bool> showCheckFirewallDialog();
    QCoro::Task<> showWLANSettingSoftNotAvailableDialog();

    ConnectionSession& _session;
    ConnectionRequestArbiter& _requests;
    ConnectionEventDispatcher& _dispatcher;
    bool _isWifiNoticeShown = false;
    AsyncEvent _terminateCompleter;
    bool _isWaitTimedOut = false;
    // Goes first with this object, dropping the actions that the screens would run later.
    QObject _frameContext;
};
