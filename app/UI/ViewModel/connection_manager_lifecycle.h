#pragma once

#include "Entity/errror_param.h"
#include "UI/ViewModel/connection_request_arbiter.h"
#include "UI/ViewModel/connection_session.h"
#include "Utility/async_event.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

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

    // At exit: awaits the start-up, ends the connection (waiting at most 30 s for the engine
    // to report its end), waits for the whiteboard run and the notices' handling, and
    // releases the engine.
    QCoro::Task<> dispose();

private:
    // Held by each start-up step while it runs: the exit waits until none does.
    class StartUpStep;

    // A notice of the engine; once handled while exiting, the end of the work the exit waits
    // for lets the exit go on.
    QCoro::Task<> handleEngineNotice(ConnectionNotice notice, std::optional<int> endedWork);
    QCoro::Task<> createUseCase();
    QCoro::Task<> checkAndInitialize();
    QCoro::Task<> waitForStartUp();
    QCoro::Task<> _waitForTerminate();
    QCoro::Task<> locationCheck();
    QCoro::Task<bool> showCheckFirewallDialog();
    QCoro::Task<> showWLANSettingSoftNotAvailableDialog();

    ConnectionSession& _session;
    ConnectionRequestArbiter& _requests;
    ConnectionEventDispatcher& _dispatcher;
    bool _isWifiNoticeShown = false;
    int _startUpSteps = 0;
    // Set when the last running start-up step ends.
    std::shared_ptr<AsyncEvent> _startUpEnded;
    // The engine's work whose end the exit waits for.
    std::optional<int> _endingWork;
    AsyncEvent _terminateCompleter;
    bool _isWaitTimedOut = false;
    // Goes first with this object, dropping the actions that the screens would run later.
    QObject _frameContext;
};
