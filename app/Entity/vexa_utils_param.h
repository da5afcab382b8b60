#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <type_traits>

// Enumerations the engine library sends and receives as positions (first value 0).

enum class SearchResult { success, errorChangeSSID, errorNicNotFound };

enum class ConnectFailedReason {
    versionError,
    illegalKeyword,
    wifiChangeFailed,
    wifiChangeCanceled,
    searchFailed,
    searchFailedWhenWirelessManualMode,
    linkupErrorAfterWiFiChanged,
    other,
};

enum class DisconnectReason { none, networkError, pjPowerOff, internalError, other };

enum class PjStatus { standby, using_, mirroring, appUsing, notSupport, search, needPreConnectSearch, nothing };

enum class SecurityType { none, noNeedPassphraseAsDefault, needPassphrase };

// qomb is this application on another PC.
enum class OtherAppInfo { none, dorv, dorvMax, qomb };

// manual: reached on the PC's network; easy: through the projector's own access point.
enum class ConnectMode { manual, easy };

enum class ProjectionStatus { play, stop };

enum class FirewallSettingResult { success, deny, error };

template <class E>
struct EngineEnumSize;
template <>
struct EngineEnumSize<SearchResult> : std::integral_constant<int, 3> {
};
template <>
struct EngineEnumSize<ConnectFailedReason> : std::integral_constant<int, 8> {
};
template <>
struct EngineEnumSize<DisconnectReason> : std::integral_constant<int, 5> {
};
template <>
struct EngineEnumSize<PjStatus> : std::integral_constant<int, 8> {
};
template <>
struct EngineEnumSize<SecurityType> : std::integral_constant<int, 3> {
};
template <>
struct EngineEnumSize<OtherAppInfo> : std::integral_constant<int, 4> {
};
template <>
struct EngineEnumSize<ConnectMode> : std::integral_constant<int, 2> {
};
template <>
struct EngineEnumSize<ProjectionStatus> : std::integral_constant<int, 2> {
};

// The value at a position, or nothing for a position outside the list.
template <class E>
std::optional<E> engineEnumFromIndex(std::int32_t index)
{
    if (index < 0 || index >= EngineEnumSize<E>::value)
        return std::nullopt;
    return static_cast<E>(index);
}

template <class E>
std::int32_t engineEnumIndex(E value)
{
    return static_cast<std::int32_t>(value);
}

// Text forms for log lines: the type name, a point and the value's name.
QString toString(SearchResult value);
QString toString(ConnectFailedReason value);
QString toString(DisconnectReason value);
QString toString(PjStatus value);
QString toString(SecurityType value);
QString toString(OtherAppInfo value);
QString toString(ConnectMode value);
QString toString(ProjectionStatus value);
QString toString(FirewallSettingResult value);

// The outcome of the engine's initialisation; each value carries the number the engine returns.
enum class InitializeResult {
    successAudioDriverLoadFailedandNothingEasyNic,
    successAudioDriverLoadError,
    successNothingEasyNic,
    success,
    engineInitalizeError,
    driverandServiceError,
    otherMutexError,
    myMutexError,
    internalError,
};

std::int32_t initializeResultId(InitializeResult value);
// Throws std::invalid_argument "Invalid id: <id>" for a number that is no id.
InitializeResult initializeResultFromId(std::int32_t id);
QString toString(InitializeResult value);
