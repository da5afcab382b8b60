/*
 * Fixes one memory layout for both sides of the boundary: text travels in fixed arrays of UTF-16
 * units, identifiers as raw six-byte fields and flags as int32. The static_asserts at the end stop
 * the build when a field moves, so changing a size constant or the field order means updating the
 * layout, the assertions and both sides together.
 */
#pragma once

// Binary interface of the engine library KRV_ENGN: the records that cross the
// boundary, the entry points it calls back and the signatures of its exports.
// Shared by the application's driver and by the stand-in library in sim/krv_engn,
// so both sides are compiled against one layout.

#include <cstddef>
#include <cstdint>

extern "C" {

// An int32 flag: written as 1 or 0, read as true only when it holds exactly 1.
using VexaBOOL = std::int32_t;

// Sizes count char16_t units, not bytes: each field takes twice its count in bytes, so the
// 128-unit SSID fills 256 bytes.
inline constexpr int kPjSsidUnits = 128;
inline constexpr int kPjNameUnits = 64;
inline constexpr int kPjIpAddressUnits = 46;
// Byte count of each raw byte field, uniqInfo and randomData, which hold bytes rather than text.
inline constexpr int kByteFieldSize = 6;
inline constexpr int kUserNameUnits = 256;
inline constexpr int kKeywordUnits = 16;
inline constexpr int kPassPhraseUnits = 64;

// Passed by pointer through the search callback and back into delete, pre-search and connect; the
// field order must stay as it is, since the offsets below depend on it.
struct NativePjInfo {
    std::int32_t id;
    char16_t ssid[kPjSsidUnits];
    char16_t name[kPjNameUnits];
    char16_t ipAddress[kPjIpAddressUnits];
    // Six bytes ending at 486 leave two bytes of padding, so the int32 pjStatus starts at 488.
    unsigned char uniqInfo[kByteFieldSize];
    std::int32_t pjStatus;
    std::int32_t securityType;
    VexaBOOL needKeyword;
    VexaBOOL isFindManualMode;
    VexaBOOL isFindEasyMode;
    VexaBOOL bNetworkPathWireless;
    // Another six bytes, 512 to 518, padded to 520 for otherAppInfo.
    unsigned char randomData[kByteFieldSize];
    std::int32_t otherAppInfo;
    std::int32_t nDorvVersion;
};

struct NativeConnectInfo {
    std::int32_t connectMode;
    char16_t userName[kUserNameUnits];
    char16_t keyword[kKeywordUnits];
};

struct NativeConnectPreSearchInfo {
    std::int32_t connectMode;
    char16_t wszPassPhrase[kPassPhraseUnits];
    VexaBOOL bSavePassPhrase;
};

// Entry points the engine calls, on threads of its own.
using VexaSearchEndCallback = void (*)(std::int32_t searchResult);
using VexaSearchPjInfoCallback = void (*)(NativePjInfo* pjInfo);
using VexaConnectedCallback = void (*)();
using VexaConnectFailedCallback = void (*)(std::int32_t reason, std::int32_t detail);
using VexaDisconnectedCallback = void (*)(std::int32_t reason);
using VexaMultiClientConnectedCallback = void (*)();
using VexaBecomeClientModeCallback = void (*)();
using VexaNotifySuspendOSCallback = void (*)();

// The 24 exports.
using VexaUtils_IsNeedFirewallSetting_t = bool (*)(const char16_t* appName, const char16_t* appPath);
using VexaUtils_SetFirewallSetting_t = std::int32_t (*)(const char16_t* appName, const char16_t* appPath);
using VexaUtils_Initialize_t = std::int32_t (*)(const char16_t* settingKey, const char16_t* mutexName,
                                                const char16_t* locale);
using VexaUtils_SetSearchEventListener_t = void (*)(VexaSearchEndCallback, VexaSearchPjInfoCallback);
using VexaUtils_SetConnectEventListener_t = void (*)(VexaConnectedCallback, VexaConnectFailedCallback,
                                                     VexaDisconnectedCallback, VexaMultiClientConnectedCallback,
                                                     VexaBecomeClientModeCallback, VexaNotifySuspendOSCallback);
using VexaUtils_ClearSearchEventListener_t = void (*)();
using VexaUtils_ClearConnectEventListener_t = void (*)();
using VexaUtils_Uninitialize_t = std::int32_t (*)();
using VexaUtils_StartAutoSearch_t = std::int32_t (*)(bool onlyManualSearch);
using VexaUtils_StartManualSearch_t = std::int32_t (*)(const char16_t* ipAddress);
using VexaUtils_StopSearch_t = std::int32_t (*)();
using VexaUtils_DeletePjInfo_t = std::int32_t (*)(NativePjInfo* pjInfo);
using VexaUtils_StartConnectPreSearch_t = std::int32_t (*)(NativePjInfo* pjInfo, NativeConnectPreSearchInfo* info);
using VexaUtils_StartConnect_t = std::int32_t (*)(NativePjInfo* pjInfo, NativeConnectInfo* info);
using VexaUtils_StartDisconnect_t = std::int32_t (*)();
using VexaUtils_DisconnectWLAN_t = void (*)();
using VexaUtils_SetEncryption_t = std::int32_t (*)(bool value);
using VexaUtils_SetAudioTransfer_t = std::int32_t (*)(bool value);
using VexaUtils_SetUseInteractivePen_t = std::int32_t (*)(bool value);
using VexaUtils_SetScreenSharingOnConnect_t = std::int32_t (*)(bool value);
using VexaUtils_SetProjectionStatus_t = std::int32_t (*)(std::int32_t status);
using VexaUtils_SetProjectionBand_t = std::int32_t (*)(std::int32_t band);
using VexaUtils_GetWLANPowerStatus_t = std::int32_t (*)(std::int32_t kind, std::int32_t* status);
using VexaUtils_RecovaryFirewallSetting_t = std::int32_t (*)(bool value);

} // extern "C"

// The layouts of 64-bit Windows with natural alignment.
static_assert(sizeof(char16_t) == 2);
// Worked from the field sizes: id takes 4 bytes, so ssid starts at 4; 4 + 128 x 2 = 260 for name;
// 260 + 64 x 2 = 388 for ipAddress; 388 + 46 x 2 = 480 for uniqInfo; the last field ends at 524 +
// 4 = 528, a multiple of 4, so there is no tail padding.
static_assert(sizeof(NativePjInfo) == 528);
static_assert(offsetof(NativePjInfo, id) == 0);
static_assert(offsetof(NativePjInfo, ssid) == 4);
static_assert(offsetof(NativePjInfo, name) == 260);
static_assert(offsetof(NativePjInfo, ipAddress) == 388);
static_assert(offsetof(NativePjInfo, uniqInfo) == 480);
static_assert(offsetof(NativePjInfo, pjStatus) == 488);
static_assert(offsetof(NativePjInfo, securityType) == 492);
static_assert(offsetof(NativePjInfo, needKeyword) == 496);
static_assert(offsetof(NativePjInfo, isFindManualMode) == 500);
static_assert(offsetof(NativePjInfo, isFindEasyMode) == 504);
static_assert(offsetof(NativePjInfo, bNetworkPathWireless) == 508);
static_assert(offsetof(NativePjInfo, randomData) == 512);
static_assert(offsetof(NativePjInfo, otherAppInfo) == 520);
static_assert(offsetof(NativePjInfo, nDorvVersion) == 524);

// 4 + 256 x 2 = 516 for keyword, and 516 + 16 x 2 = 548 with no padding, since every member after
// the int32 has 2-byte alignment.
static_assert(sizeof(NativeConnectInfo) == 548);
static_assert(offsetof(NativeConnectInfo, connectMode) == 0);
static_assert(offsetof(NativeConnectInfo, userName) == 4);
static_assert(offsetof(NativeConnectInfo, keyword) == 516);

// 4 + 64 x 2 = 132 puts bSavePassPhrase on a 4-byte boundary, and 132 + 4 = 136.
static_assert(sizeof(NativeConnectPreSearchInfo) == 136);
static_assert(offsetof(NativeConnectPreSearchInfo, connectMode) == 0);
static_assert(offsetof(NativeConnectPreSearchInfo, wszPassPhrase) == 4);
static_assert(offsetof(NativeConnectPreSearchInfo, bSavePassPhrase) == 132);
