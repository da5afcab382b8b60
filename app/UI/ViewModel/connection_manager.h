#pragma once

#include "Entity/connection_method.h"
#include "Entity/connection_notice.h"
#include "Entity/managed_connection_info.h"
#include "UI/ViewModel/connection_event_dispatcher.h"
#include "UI/ViewModel/connection_manager_lifecycle.h"
#include "UI/ViewModel/connection_request_arbiter.h"
#include "UI/ViewModel/connection_session.h"
#include "Utility/logger.h"

#include <QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// The connection view model: the one object through which the screens start, cancel and end
// connections, one at a time. It owns the engine use case, writes the connection states and
// turns every notice of the use case into states, dialogs, history rows, the whiteboard run
// and analytics. Three parts do the work over one shared record: the requests and their
// arbitration, the notice dispatch, and the start-up and exit.
class ConnectionManager {
public:
    using States = ConnectionManagerStates;
    using Dependencies = ConnectionManagerDependencies;

    static constexpr std::chrono::milliseconds kStartConnectInterval = ConnectionRequestArbiter::kStartConnectInterval;
    static constexpr std::chrono::milliseconds kDisconnectButtonDelay =
        ConnectionEventDispatcher::kDisconnectButtonDelay;
    static constexpr std::chrono::milliseconds kMinConnectedTime = ConnectionRequestArbiter::kMinConnectedTime;
    static constexpr std::chrono::milliseconds kTerminateWaitTime = ConnectionManagerLifecycle::kTerminateWaitTime;
    static constexpr std::chrono::milliseconds kAddHistoryDelayAfterShow =
        ConnectionEventDispatcher::kAddHistoryDelayAfterShow;
    static constexpr std::chrono::milliseconds kAddHistoryDelayForIpAddress =
        ConnectionEventDispatcher::kAddHistoryDelayForIpAddress;
    static constexpr int kKeywordErrorLimit = ConnectionEventDispatcher::kKeywordErrorLimit;

    ConnectionManager(std::shared_ptr<ConnectionDialogs> context, Dependencies dependencies, Logger logger);
    ConnectionManager(const ConnectionManager&) = delete;
    ConnectionManager& operator=(const ConnectionManager&) = delete;

    // Start-up, in this order: the engine use case and the history list, then the firewall,
    // the engine's initialisation, Wi-Fi and location.
    QCoro::Task<> connectionManagerInitialize() { return _lifecycle.connectionManagerInitialize(); }
    QCoro::Task<> initialize() { return _lifecycle.initialize(); }

    // Requests; each completes when its own work is done, the outcome arrives as notices.
    QCoro::Task<> startConnectionCodeSearch(QString code)
    {
        return _requests.startConnectionCodeSearch(std::move(code));
    }
    QCoro::Task<> startIPAddressConnectionSearch(QString ipAddress)
    {
        return _requests.startIPAddressConnectionSearch(std::move(ipAddress));
    }
    QCoro::Task<> startHistoryConnectionSearch(ManagedConnectionInfo row)
    {
        return _requests.startHistoryConnectionSearch(std::move(row));
    }
    // The OK of the keyword and same-code list dialogs: 0 handed to the engine or a notice sent.
    QCoro::Task<int> startConnect(PjInfoPtr pjInfo, std::optional<QString> keyword = std::nullopt)
    {
        return _requests.startConnect(std::move(pjInfo), std::move(keyword));
    }
    // The Connect of the passphrase dialog.
    QCoro::Task<int> startSimpleAPConnect(PjInfoPtr pjInfo, QString passPhrase, bool isSavePassPhrase)
    {
        return _requests.startSimpleAPConnect(std::move(pjInfo), std::move(passPhrase), isSavePassPhrase);
    }
    void cancelConnect() { _requests.cancelConnect(); }
    QCoro::Task<> startDisconnect() { return _requests.startDisconnect(); }
    void setBandwidthControl(BandwidthControl control) { _requests.setBandwidthControl(control); }
    void setScreenSharingStatus(bool isSharing) { _requests.setScreenSharingStatus(isSharing); }
    int historyLength() const { return _session.historyLength(); }

    // At exit: ends the connection (waiting at most 30 s), waits for the whiteboard run and
    // releases the engine.
    QCoro::Task<> dispose() { return _lifecycle.dispose(); }
    void terminateApp() { _session.terminateApp(); }

    // Every connection notice; completes when it and the notices its handling sent are handled.
    QCoro::Task<> callbackManageConnectionView(ConnectionNotice notice)
    {
        return _dispatcher.callbackManageConnectionView(std::move(notice));
    }
    // Why a connection ended; completes when its dialog, if any, was closed.
    QCoro::Task<> callbackDisconnectReasonDialog(DisconnectReason reason)
    {
        return _dispatcher.callbackDisconnectReasonDialog(reason);
    }

    ConnectionHistoryListManager* connectionHistoryListManager() const
    {
        return _session.connectionHistoryListManager.get();
    }
    const States& states() const { return _session.states(); }
    // The screens' dialogs; the history rows show the pin refusal through them.
    ConnectionDialogs& dialogs() const { return *_session.context; }
    GoogleAnalyticsManager& googleAnalyticsManager() const { return *_session.deps.googleAnalyticsManager; }

private:
    ConnectionSession _session;
    ConnectionRequestArbiter _requests;
    // The lifecycle hands the engine's notices to the dispatcher; it calls none while being built.
    ConnectionManagerLifecycle _lifecycle;
    ConnectionEventDispatcher _dispatcher;
};
