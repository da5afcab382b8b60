/*
 * Builds standby values and their log text. Idle is one shared object and each standby is a new
 * one. The notifier compares pointers, so reset() while already idle notifies nobody, and every
 * standby() notifies.
 */
#include "UI/State/connection_standby_state.h"

#include <type_traits>
#include <variant>

ConnectionStandbyState::Ptr ConnectionStandbyState::idle()
{
    // Made once on the first call and shared by every caller, so idle is always the same pointer.
    static const Ptr value(new ConnectionStandbyState(Case::idle, ConnectionMethod::connectionCode, QString()));
    return value;
}

ConnectionStandbyState::Ptr ConnectionStandbyState::standby(ConnectionMethod method,
                                                            ConnectionRequestInfo connectionInfo)
{
    // A new object on each call, so an identical request still counts as a change to the notifier.
    return Ptr(new ConnectionStandbyState(Case::standby, method, std::move(connectionInfo)));
}

QString ConnectionStandbyState::toString() const
{
    if (_case == Case::idle)
        return QStringLiteral("ConnectionStandbyState.idle()");
    // std::visit prints a QString argument as it is and any other argument through its own
    // toString().
    const QString info = std::visit(
        [](const auto& value) -> QString {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
                return value;
            else
                return value.toString();
        },
        _connectionInfo);
    // The :: prefix is needed because the member toString hides free functions of the same name.
    return QStringLiteral("ConnectionStandbyState.standby(method: %1, connectionInfo: %2)")
        .arg(::toString(_method), info);
}
