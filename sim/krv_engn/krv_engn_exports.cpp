// The 24 exports of the engine library, each forwarding to the simulated engine.
#include "engine_sim.h"

#include <type_traits>

#if defined(_WIN32)
// extern "C" keeps the names unmangled, so GetProcAddress finds each function by the plain name
// the application and the test list.
#define KRV_API extern "C" __declspec(dllexport)
#else
// Default visibility keeps these symbols exported even when the rest of the library is built with
// hidden visibility.
#define KRV_API extern "C" __attribute__((visibility("default")))
#endif

// Each export must match the signature the application looks up.
#define KRV_CHECK_SIGNATURE(name) static_assert(std::is_same_v<decltype(&name), name##_t>)

// Like every export below, it keeps no state of its own and passes its arguments unchanged to the
// shared EngineSim.
KRV_API bool VexaUtils_IsNeedFirewallSetting(const char16_t* appName, const char16_t* appPath)
{
    return EngineSim::instance().isNeedFirewallSetting(appName, appPath);
}
// The name##_t typedef comes from vexa_utils_native.h; any difference in a parameter or return
// type fails the build instead of becoming undefined behaviour when called through the looked-up
// pointer.
KRV_CHECK_SIGNATURE(VexaUtils_IsNeedFirewallSetting);

KRV_API std::int32_t VexaUtils_SetFirewallSetting(const char16_t* appName, const char16_t* appPath)
{
    return EngineSim::instance().setFirewallSetting(appName, appPath);
}
KRV_CHECK_SIGNATURE(VexaUtils_SetFirewallSetting);

// The test shows the result can come from the scenario: it sets 2 for this export in returns and
// expects 2 back.
KRV_API std::int32_t VexaUtils_Initialize(const char16_t* settingKey, const char16_t* mutexName, const char16_t* locale)
{
    return EngineSim::instance().initialize(settingKey, mutexName, locale);
}
KRV_CHECK_SIGNATURE(VexaUtils_Initialize);

// The test checks that these callbacks are later invoked from the engine's worker thread, not the
// caller's.
KRV_API void VexaUtils_SetSearchEventListener(VexaSearchEndCallback searchEnd, VexaSearchPjInfoCallback pjInfo)
{
    EngineSim::instance().setSearchEventListener(searchEnd, pjInfo);
}
KRV_CHECK_SIGNATURE(VexaUtils_SetSearchEventListener);

KRV_API void VexaUtils_SetConnectEventListener(VexaConnectedCallback connected, VexaConnectFailedCallback failed,
                                               VexaDisconnectedCallback disconnected,
                                               VexaMultiClientConnectedCallback multiClient,
                                               VexaBecomeClientModeCallback clientMode,
                                               VexaNotifySuspendOSCallback suspend)
{
    EngineSim::instance().setConnectEventListener(connected, failed, disconnected, multiClient, clientMode, suspend);
}
KRV_CHECK_SIGNATURE(VexaUtils_SetConnectEventListener);

KRV_API void VexaUtils_ClearSearchEventListener()
{
    EngineSim::instance().clearSearchEventListener();
}
KRV_CHECK_SIGNATURE(VexaUtils_ClearSearchEventListener);

KRV_API void VexaUtils_ClearConnectEventListener()
{
    EngineSim::instance().clearConnectEventListener();
}
KRV_CHECK_SIGNATURE(VexaUtils_ClearConnectEventListener);

KRV_API std::int32_t VexaUtils_Uninitialize()
{
    return EngineSim::instance().uninitialize();
}
KRV_CHECK_SIGNATURE(VexaUtils_Uninitialize);

// Returns at once; the found projectors and the final result arrive later through the search
// listener.
KRV_API std::int32_t VexaUtils_StartAutoSearch(bool onlyManualSearch)
{
    return EngineSim::instance().startAutoSearch(onlyManualSearch);
}
KRV_CHECK_SIGNATURE(VexaUtils_StartAutoSearch);

KRV_API std::int32_t VexaUtils_StartManualSearch(const char16_t* ipAddress)
{
    return EngineSim::instance().startManualSearch(ipAddress);
}
KRV_CHECK_SIGNATURE(VexaUtils_StartManualSearch);

KRV_API std::int32_t VexaUtils_StopSearch()
{
    return EngineSim::instance().stopSearch();
}
KRV_CHECK_SIGNATURE(VexaUtils_StopSearch);

// The test expects 0 the first time a record is handed back and -1 when the same pointer is passed
// again.
KRV_API std::int32_t VexaUtils_DeletePjInfo(NativePjInfo* pjInfo)
{
    return EngineSim::instance().deletePjInfo(pjInfo);
}
KRV_CHECK_SIGNATURE(VexaUtils_DeletePjInfo);

KRV_API std::int32_t VexaUtils_StartConnectPreSearch(NativePjInfo* pjInfo, NativeConnectPreSearchInfo* info)
{
    return EngineSim::instance().startConnectPreSearch(pjInfo, info);
}
KRV_CHECK_SIGNATURE(VexaUtils_StartConnectPreSearch);

KRV_API std::int32_t VexaUtils_StartConnect(NativePjInfo* pjInfo, NativeConnectInfo* info)
{
    return EngineSim::instance().startConnect(pjInfo, info);
}
KRV_CHECK_SIGNATURE(VexaUtils_StartConnect);

KRV_API std::int32_t VexaUtils_StartDisconnect()
{
    return EngineSim::instance().startDisconnect();
}
KRV_CHECK_SIGNATURE(VexaUtils_StartDisconnect);

// Has no return value, so the caller gets no result from this call.
KRV_API void VexaUtils_DisconnectWLAN()
{
    EngineSim::instance().disconnectWLAN();
}
KRV_CHECK_SIGNATURE(VexaUtils_DisconnectWLAN);

// The four bool setters share setFlag and differ only in the name string they pass, which is the
// export's own name.
KRV_API std::int32_t VexaUtils_SetEncryption(bool value)
{
    return EngineSim::instance().setFlag("VexaUtils_SetEncryption", value);
}
KRV_CHECK_SIGNATURE(VexaUtils_SetEncryption);

KRV_API std::int32_t VexaUtils_SetAudioTransfer(bool value)
{
    return EngineSim::instance().setFlag("VexaUtils_SetAudioTransfer", value);
}
KRV_CHECK_SIGNATURE(VexaUtils_SetAudioTransfer);

KRV_API std::int32_t VexaUtils_SetUseInteractivePen(bool value)
{
    return EngineSim::instance().setFlag("VexaUtils_SetUseInteractivePen", value);
}
KRV_CHECK_SIGNATURE(VexaUtils_SetUseInteractivePen);

KRV_API std::int32_t VexaUtils_SetScreenSharingOnConnect(bool value)
{
    return EngineSim::instance().setFlag("VexaUtils_SetScreenSharingOnConnect", value);
}
KRV_CHECK_SIGNATURE(VexaUtils_SetScreenSharingOnConnect);

// Both numeric setters share setNumber the same way, again identified by their export name.
KRV_API std::int32_t VexaUtils_SetProjectionStatus(std::int32_t status)
{
    return EngineSim::instance().setNumber("VexaUtils_SetProjectionStatus", status);
}
KRV_CHECK_SIGNATURE(VexaUtils_SetProjectionStatus);

KRV_API std::int32_t VexaUtils_SetProjectionBand(std::int32_t band)
{
    return EngineSim::instance().setNumber("VexaUtils_SetProjectionBand", band);
}
KRV_CHECK_SIGNATURE(VexaUtils_SetProjectionBand);

// The result is written through status, which the caller must provide.
KRV_API std::int32_t VexaUtils_GetWLANPowerStatus(std::int32_t kind, std::int32_t* status)
{
    return EngineSim::instance().getWLANPowerStatus(kind, status);
}
KRV_CHECK_SIGNATURE(VexaUtils_GetWLANPowerStatus);

// The export name is spelled exactly as in the test's kExports list, since that spelling is what
// lookup by name finds.
KRV_API std::int32_t VexaUtils_RecovaryFirewallSetting(bool value)
{
    return EngineSim::instance().recoveryFirewallSetting(value);
}
KRV_CHECK_SIGNATURE(VexaUtils_RecovaryFirewallSetting);
