#include "UI/State/connection_standby_state.h"

ConnectionStandbyState::Ptr ConnectionStandbyState::idle()
{
    static const Ptr value(new ConnectionStandbyState(Case::idle, ConnectionMethod::connectionCode, QVariant()));
    return value;
}

ConnectionStandbyState::Ptr ConnectionStandbyState::standby(ConnectionMethod method, QVariant connectionInfo)
{
    return Ptr(new ConnectionStandbyState(Case::standby, method, std::move(connectionInfo)));
}

QString ConnectionStandbyState::toString() const
{
    if (_case == Case::idle)
        return QStringLiteral("ConnectionStandbyState.idle()");
    // A row type shows its text once a converter to QString is registered for it.
    const QString info = _connectionInfo.canConvert<QString>() ? _connectionInfo.toString()
                                                               : QString::fromLatin1(_connectionInfo.typeName());
    return QStringLiteral("ConnectionStandbyState.standby(method: %1, connectionInfo: %2)").arg(::toString(_method), info);
}
