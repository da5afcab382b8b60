/*
 * Gives the engine's enumerations their log text and converts InitializeResult to and from the
 * signed number the engine uses. Each toString overload for a plain enumeration passes its own
 * name list to enumText. The list order must match the enum's declaration, because a value's
 * position picks its name. InitializeResult instead uses one table in the enum's declaration order
 * that carries each value's number and name. Forward lookups index that table by position, and the
 * reverse lookup scans it.
 */
#include "Entity/vexa_utils_param.h"

#include <array>
#include <stdexcept>
#include <string>

namespace {

// Builds "Type.name" from the value's position: ConnectMode::easy is position 1 and gives
// "ConnectMode.easy". A position at or past N, as from a cast integer, gives "Type.?" instead of
// reading outside the list.
template <class E, std::size_t N>
QString enumText(const char* typeName, const std::array<const char*, N>& names, E value)
{
    auto index = static_cast<std::size_t>(value);
    return QStringLiteral("%1.%2").arg(QLatin1String(typeName), QLatin1String(index < N ? names[index] : "?"));
}

struct InitializeResultEntry {
    InitializeResult value;
    std::int32_t id;
    const char* name;
};

// Entries follow the enum's declaration order, so entry i belongs to the value at position i. The
// ids run from 3 down to -6 and skip -4, so -4 maps to no value.
constexpr std::array<InitializeResultEntry, 9> kInitializeResults{{
    {InitializeResult::successAudioDriverLoadFailedandNothingEasyNic, 3,
     "successAudioDriverLoadFailedandNothingEasyNic"},
    {InitializeResult::successAudioDriverLoadError, 2, "successAudioDriverLoadError"},
    {InitializeResult::successNothingEasyNic, 1, "successNothingEasyNic"},
    {InitializeResult::success, 0, "success"},
    {InitializeResult::engineInitalizeError, -1, "engineInitalizeError"},
    {InitializeResult::driverandServiceError, -2, "driverandServiceError"},
    {InitializeResult::otherMutexError, -3, "otherMutexError"},
    {InitializeResult::myMutexError, -5, "myMutexError"},
    {InitializeResult::internalError, -6, "internalError"},
}};

} // namespace

QString toString(SearchResult value)
{
    static constexpr std::array<const char*, 3> names{"success", "errorChangeSSID", "errorNicNotFound"};
    return enumText("SearchResult", names, value);
}

QString toString(ConnectFailedReason value)
{
    static constexpr std::array<const char*, 8> names{"versionError",
                                                      "illegalKeyword",
                                                      "wifiChangeFailed",
                                                      "wifiChangeCanceled",
                                                      "searchFailed",
                                                      "searchFailedWhenWirelessManualMode",
                                                      "linkupErrorAfterWiFiChanged",
                                                      "other"};
    return enumText("ConnectFailedReason", names, value);
}

QString toString(DisconnectReason value)
{
    static constexpr std::array<const char*, 5> names{"none", "networkError", "pjPowerOff", "internalError", "other"};
    return enumText("DisconnectReason", names, value);
}

QString toString(PjStatus value)
{
    // The second name is "using" although the enumerator is spelled using_, so logs show the plain
    // word.
    static constexpr std::array<const char*, 8> names{
        "standby", "using", "mirroring", "appUsing", "notSupport", "search", "needPreConnectSearch", "nothing"};
    return enumText("PjStatus", names, value);
}

QString toString(SecurityType value)
{
    static constexpr std::array<const char*, 3> names{"none", "noNeedPassphraseAsDefault", "needPassphrase"};
    return enumText("SecurityType", names, value);
}

QString toString(OtherAppInfo value)
{
    static constexpr std::array<const char*, 4> names{"none", "dorv", "dorvMax", "qomb"};
    return enumText("OtherAppInfo", names, value);
}

QString toString(ConnectMode value)
{
    static constexpr std::array<const char*, 2> names{"manual", "easy"};
    return enumText("ConnectMode", names, value);
}

QString toString(ProjectionStatus value)
{
    static constexpr std::array<const char*, 2> names{"play", "stop"};
    return enumText("ProjectionStatus", names, value);
}

QString toString(FirewallSettingResult value)
{
    static constexpr std::array<const char*, 3> names{"success", "deny", "error"};
    return enumText("FirewallSettingResult", names, value);
}

// Indexes the table by enum position: myMutexError is position 7 and yields -5.
std::int32_t initializeResultId(InitializeResult value)
{
    return kInitializeResults[static_cast<std::size_t>(value)].id;
}

// Scans all nine entries in order: 0 gives success, while -4 or 4 match nothing and throw.
InitializeResult initializeResultFromId(std::int32_t id)
{
    for (const auto& entry : kInitializeResults)
        if (entry.id == id)
            return entry.value;
    throw std::invalid_argument("Invalid id: " + std::to_string(id));
}

QString toString(InitializeResult value)
{
    return QStringLiteral("InitializeResult.%1")
        .arg(QLatin1String(kInitializeResults[static_cast<std::size_t>(value)].name));
}
