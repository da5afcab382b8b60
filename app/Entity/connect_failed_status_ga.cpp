/*
 * Maps a connection-failure reason to its analytics event label and to a log name, both by the
 * enum's position. The log names cover all twelve values. The labels stop before `other`, so
 * `other` falls through to the fixed "Other" label.
 */
#include "Entity/connect_failed_status_ga.h"

#include <array>

namespace {

// One name per enum value in declaration order, twelve in all; the cast enum value is the index.
constexpr std::array<const char*, 12> kNames = {"internal",
                                                "connectionCodeSearchFailed",
                                                "pjNotFound",
                                                "otherUserConnected",
                                                "versionError",
                                                "keywordError",
                                                "wifiChangeFailed",
                                                "wifiChangeCanceled",
                                                "searchFailed",
                                                "searchFailedWhenWirelessManualMode",
                                                "linkupErrorAfterWiFiChanged",
                                                "other"};

// Eleven labels, one short of the enum, so index 11 (`other`) has no entry. Some spellings differ
// in case from kNames (PJNotFound, LinkupErrorAfterWifiChanged), so the two tables cannot be
// swapped.
constexpr std::array<const char*, 11> kLabels = {"Internal",
                                                 "ConnectionCodeSearchFailed",
                                                 "PJNotFound",
                                                 "OtherUserConnected",
                                                 "VersionError",
                                                 "KeywordError",
                                                 "WifiChangeFailed",
                                                 "WifiChangeCanceled",
                                                 "SearchFailed",
                                                 "SearchFailedWhenWirelessManualMode",
                                                 "LinkupErrorAfterWifiChanged"};

} // namespace

QString connectFailedLabel(ConnectFailedStatusGA status)
{
    const auto index = static_cast<size_t>(status);
    // The bounds test replaces at(): `other` gives 11, which is not below 11, so the result is
    // "Other" instead of an exception.
    return QString::fromLatin1(index < kLabels.size() ? kLabels[index] : "Other");
}

QString toString(ConnectFailedStatusGA status)
{
    // at() throws std::out_of_range for an index past 11.
    return QStringLiteral("ConnectFailedStatusGA.") + QString::fromLatin1(kNames.at(static_cast<size_t>(status)));
}
