/*
 * Gives a history-list row its log text and changed copies. copyWith can replace only the stored
 * entry, the state or the message, so the row's own index always carries over unchanged.
 */
#include "Entity/managed_connection_info.h"

QString toString(ConnectionListState state)
{
    // Eight names in enum order 0 to 7. The raw array has no bounds check, so the state must be
    // one of the eight enumerators.
    static const char* const names[] = {"disconnecting", "disconnected", "connecting",       "connected",
                                        "canceling",     "canceled",     "connectionFailed", "pjNotFound"};
    return QStringLiteral("ConnectionListState.") + QString::fromLatin1(names[static_cast<int>(state)]);
}

ManagedConnectionInfo ManagedConnectionInfo::copyWith(std::optional<ConnectionHistoryInfo> info,
                                                      std::optional<ConnectionListState> state,
                                                      std::optional<QString> message) const
{
    ManagedConnectionInfo copy = *this;
    // The optionals are taken by value, so their contents can be moved into the copy.
    if (info)
        copy.connectionHistoryInfo = std::move(*info);
    if (state)
        copy.connectionState = *state;
    if (message)
        copy.errrorMessage = std::move(*message);
    return copy;
}

QString ManagedConnectionInfo::toString() const
{
    return "ManagedConnectionInfo(index: " + QString::number(index) +
           ", connectionHistoryInfo: " + connectionHistoryInfo.toString() +
           ", connectionState: " + ::toString(connectionState) + ", errrorMessage: " + errrorMessage + ")";
}
