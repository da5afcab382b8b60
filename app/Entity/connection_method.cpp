/*
 * Looks up the log name by numeric value; at() throws for any value outside 0 to 2.
 */
#include "Entity/connection_method.h"

#include <array>

QString toString(ConnectionMethod method)
{
    static const std::array<const char*, 3> names = {"connectionCode", "history", "ipAddress"};
    return QStringLiteral("ConnectionMethod.") + QString::fromLatin1(names.at(static_cast<size_t>(method)));
}
