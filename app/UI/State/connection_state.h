/*
 * Declares the connection state as an immutable object reached through a shared pointer: a Case
 * tag plus an optional message. It also declares the notifier that publishes it. Each notifier
 * operation calls the matching factory and hands the result to setState. setState compares
 * pointers, so only a different object reaches listeners, and listeners get both the previous and
 * the next pointer.
 */
#pragma once

#include "UI/State/published_state.h"

#include <QString>

#include <memory>

// Where the connection stands. Field-less cases are single shared values, so publishing one
// that is already current notifies nobody; a case with a message is a new value every time.
class ConnectionState {
public:
    // kCaseNames is indexed by these values, so its order must stay in step with this one.
    enum class Case {
        connecting,
        connected,
        canceling,
        canceled,
        disconnecting,
        disconnected,
        connectionError,
        keywordError,
        connectionCodeError,
        wifiChangeError,
        ipAddressConnectionError,
    };
    using Ptr = std::shared_ptr<const ConnectionState>;

    static Ptr connecting();
    static Ptr connected();
    static Ptr canceling();
    static Ptr canceled();
    static Ptr disconnecting();
    static Ptr disconnected();
    static Ptr connectionError(QString messeage);
    static Ptr keywordError();
    static Ptr connectionCodeError(QString message);
    static Ptr wifiChangeError();
    static Ptr ipAddressConnectionError(QString message);

    Case kind() const { return _case; }
    // The text of connectionError, connectionCodeError and ipAddressConnectionError; empty otherwise.
    const QString& message() const { return _message; }

    // Compares the case and the message by value. The notifier's change check does not use this;
    // it compares pointers.
    bool operator==(const ConnectionState&) const = default;
    // "ConnectionState.<case>(<fields>)"; for log lines only.
    QString toString() const;

private:
    // Private, so values come only from the factories, which keeps each field-less case a single
    // object.
    ConnectionState(Case c, QString message) : _case(c), _message(std::move(message)) {}
    static Ptr shared(Case c);

    Case _case;
    QString _message;
};

class ConnectionStateNotifier : public PublishedState<ConnectionState::Ptr> {
public:
    // Starts at the same object that ConnectionState::disconnected() returns, so an early
    // disconnect() notifies nobody.
    ConnectionStateNotifier() : PublishedState(ConnectionState::disconnected()) {}

    void connecting() { setState(ConnectionState::connecting()); }
    void connected() { setState(ConnectionState::connected()); }
    void canceling() { setState(ConnectionState::canceling()); }
    void canceled() { setState(ConnectionState::canceled()); }
    void disconnecting() { setState(ConnectionState::disconnecting()); }
    // Publishes the disconnected case even though the operation is named disconnect.
    void disconnect() { setState(ConnectionState::disconnected()); }
    // Each call makes a new object, so publishing the same text again still notifies.
    void connectionError(QString text) { setState(ConnectionState::connectionError(std::move(text))); }
    void keywordError() { setState(ConnectionState::keywordError()); }
    void connectionCodeError(QString text) { setState(ConnectionState::connectionCodeError(std::move(text))); }
    void wifiChangeError() { setState(ConnectionState::wifiChangeError()); }
    void ipAddressConnectionError(QString text)
    {
        setState(ConnectionState::ipAddressConnectionError(std::move(text)));
    }
};
