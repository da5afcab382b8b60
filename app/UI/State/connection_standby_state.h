#pragma once

#include "Entity/connection_method.h"
#include "Entity/connection_request_info.h"
#include "UI/State/published_state.h"

#include <QString>

#include <memory>

// A connect request parked while another connection runs or ends. The argument is the code or
// address text, or the history row for a history request.
class ConnectionStandbyState {
public:
    enum class Case { idle, standby };
    using Ptr = std::shared_ptr<const ConnectionStandbyState>;

    // The single shared idle value.
    static Ptr idle();
    // A new value on every call.
    static Ptr standby(ConnectionMethod method, ConnectionRequestInfo connectionInfo);

    Case kind() const { return _case; }
    // Meaningful for standby only.
    ConnectionMethod method() const { return _method; }
    const ConnectionRequestInfo& connectionInfo() const { return _connectionInfo; }

    // Compares the argument deeply.
    bool operator==(const ConnectionStandbyState&) const = default;
    // "ConnectionStandbyState.<case>(<fields>)"; for log lines only.
    QString toString() const;

private:
    ConnectionStandbyState(Case c, ConnectionMethod method, ConnectionRequestInfo info)
        : _case(c), _method(method), _connectionInfo(std::move(info))
    {
    }

    Case _case;
    ConnectionMethod _method;
    ConnectionRequestInfo _connectionInfo;
};

class ConnectionStandbyStateNotifier : public PublishedState<ConnectionStandbyState::Ptr> {
public:
    ConnectionStandbyStateNotifier() : PublishedState(ConnectionStandbyState::idle()) {}

    void standby(ConnectionMethod method, ConnectionRequestInfo connectionInfo)
    {
        setState(ConnectionStandbyState::standby(method, std::move(connectionInfo)));
    }
    void reset() { setState(ConnectionStandbyState::idle()); }
};
