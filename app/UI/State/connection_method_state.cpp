/*
 * Turns a ConnectionMethodState into its log text by looking up a name table in the enum's order.
 */
#include "UI/State/connection_method_state.h"

#include <array>

QString toString(ConnectionMethodState state)
{
    // The names follow the enum's declaration order; if a case has no entry here, at() throws
    // std::out_of_range.
    static const std::array<const char*, 3> names = {"connectionCode", "connectionHistory", "ipAddress"};
    return QStringLiteral("ConnectionMethodState.%1()").arg(QString::fromLatin1(names.at(static_cast<size_t>(state))));
}
