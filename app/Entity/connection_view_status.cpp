/*
 * Builds the log name of a connection-view status by using the status number as an index into a
 * name table.
 */
#include "Entity/connection_view_status.h"

#include <array>

QString toString(ConnectionViewStatus status)
{
    // Sixteen names in the order of values 0 to 15. Because the number is the position, a new
    // status needs its name inserted at the same place, or every later name shifts.
    static const std::array<const char*, 16> names = {"showPassPhraseInput",
                                                      "showKeywordInput",
                                                      "showConnectionListDialog",
                                                      "showConnectionRestrictionDialog",
                                                      "connecting",
                                                      "connected",
                                                      "canceled",
                                                      "disconnected",
                                                      "connectionFailed",
                                                      "pjNotFound",
                                                      "keywordError",
                                                      "connectionCodeSearchFailed",
                                                      "alreadyConnected",
                                                      "wifiChangeFailed",
                                                      "internalError",
                                                      "dorvVersionError"};
    // at() throws std::out_of_range for any number from 16 up.
    return QStringLiteral("ConnectionViewStatus.") + QString::fromLatin1(names.at(static_cast<size_t>(status)));
}
