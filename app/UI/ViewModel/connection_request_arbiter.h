#pragma once

#include "Entity/connection_method.h"
#include "Entity/connection_notice.h"
#include "Entity/connection_request_info.h"
#include "Entity/managed_connection_info.h"
#include "UI/ViewModel/connection_notice_dispatch.h"
#include "UI/ViewModel/connection_session.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

// The connection manager's requests and the rule that keeps one connection at a time: a
// request while another connection runs or ends ends that one and waits, parked, for its end;
// only the last request is held.
class ConnectionRequestArbiter {
public:
    static constexpr std::chrono::milliseconds kStartConnectInterval{5000};
    static constexpr std::chrono::milliseconds kMinConnectedTime{8000};

    ConnectionRequestArbiter(ConnectionSession& session, ConnectionNoticeDispatch dispatch);

    QCoro::Task<> startConnectionCodeSearch(QString code);
    QCoro::Task<> startIPAddressConnectionSearch(QString ipAddress);
    QCoro::Task<> startHistoryConnectionSearch(ManagedConnectionInfo row);
    // The parked request's re-issue as well.
    QCoro::Task<> startSearch(ConnectionMethod method, ConnectionRequestInfo connectionInfo);
    // 0 when handed to the engine or a notice was sent instead.
    QCoro::Task<int> startConnect(PjInfoPtr pjInfo, std::optional<QString> keyword);
    QCoro::Task<int> startSimpleAPConnect(PjInfoPtr pjInfo, QString passPhrase, bool isSavePassPhrase);
    void cancelConnect();
    QCoro::Task<> startDisconnect();
    void setBandwidthControl(BandwidthControl control);
    void setScreenSharingStatus(bool isSharing);

    // For the exit, which goes on after it has begun: ends the running attempt or the
    // connection the engine holds.
    void cancelAttempt();
    QCoro::Task<> disconnectAtExit();

private:
    // Ends the connection once it has been up for its least time, unless it is no longer up then.
    QCoro::Task<> disconnect(std::function<bool()> isStillUp);
    QCoro::Task<bool> _isNeedExclusiveConnection(ConnectionRequestInfo connectionInfo, ConnectionMethod method,
                                                 int request);
    // A parked history request's row goes back to disconnected.
    void releaseParkedRow();

    ConnectionSession& _session;
    ConnectionNoticeDispatch _dispatch;
    std::optional<std::chrono::milliseconds> _lastStartConnectTime;
    // Counts the search requests: a request that waited checks that no newer one came meanwhile.
    int _requestSerial = 0;
};
