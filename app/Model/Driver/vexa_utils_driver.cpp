/*
 * Wraps the native engine library, loaded at construction from the application folder or the
 * loader's search path. Each export is resolved by name on every call, so a missing export fails
 * only the call that needs it. Strings cross the boundary as native wide strings made by
 * toNativeWChar. The engine's context-free callbacks reach Qt through two process-wide atomic
 * slots, each holding a relay object with the handlers. A callback posts a queued call to its
 * relay, so handlers run on the relay's thread rather than the engine's. Each slot takes one
 * listener, which must be cleared, or its owning driver destroyed, before another can register.
 */
#include "Model/Driver/vexa_utils_driver.h"

#include "Utility/wchar_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>

#include <atomic>

namespace {

const QString kFirewallApplicationName = QStringLiteral("Zelvo Tavlo");
const QString kSettingKeyPath = QStringLiteral("SOFTWARE\\MARUN ZELVO CORPORATION\\Zelvo Tavlo\\Setting");
const QString kMutexName = QStringLiteral("Global\\Zelvo_Tavlo_Mutex");
constexpr std::int32_t kWlanPowerStatusKind = 2;

// Receivers of the entry points' events, living on the registering thread. Qt drops
// events still queued for a receiver when it is destroyed, which is how releasing
// an entry point drops its pending events.
struct SearchRelay : QObject {
    // Set before the relay is published to its slot and not changed afterwards in this file.
    VexaSearchEventHandlers handlers;
};
struct ConnectRelay : QObject {
    VexaConnectEventHandlers handlers;
};

// The engine's callbacks carry no context, so the entry points reach their
// receivers through these two slots; one registration per run.
std::atomic<SearchRelay*> g_searchRelay{nullptr};
std::atomic<ConnectRelay*> g_connectRelay{nullptr};

// Posts the event to run later on the relay's thread, as a queued call that hands the event a copy
// of the relay's handlers.
template <class Relay, class Event>
void queueEvent(std::atomic<Relay*>& slot, Event event)
{
    Relay* relay = slot.load();
    // An empty slot means no listener is registered, so the event is dropped at once.
    if (!relay)
        return;
    // The handlers are copied before the call, so a handler may release the relay.
    QMetaObject::invokeMethod(
        relay, [relay, event = std::move(event)] { event(decltype(relay->handlers)(relay->handlers)); },
        Qt::QueuedConnection);
}

// Arguments are taken by value from the lambda's capture; a handler that is not set is skipped.
template <class Handler, class... Args>
void callIfSet(const Handler& handler, Args... args)
{
    if (handler)
        handler(args...);
}

void callbackSearchEnd(std::int32_t result)
{
    queueEvent(g_searchRelay, [result](const VexaSearchEventHandlers& h) { callIfSet(h.searchEnd, result); });
}

void callbackSearchPjInfo(NativePjInfo* pjInfo)
{
    // The record pointer is passed on unchanged, so the handler receives the same address the
    // engine gave.
    queueEvent(g_searchRelay, [pjInfo](const VexaSearchEventHandlers& h) { callIfSet(h.pjInfoFound, pjInfo); });
}

void callbackConnectConnected()
{
    queueEvent(g_connectRelay, [](const VexaConnectEventHandlers& h) { callIfSet(h.connected); });
}

void callbackConnectFailed(std::int32_t reason, std::int32_t detail)
{
    queueEvent(g_connectRelay,
               [reason, detail](const VexaConnectEventHandlers& h) { callIfSet(h.connectFailed, reason, detail); });
}

void callbackConnectDisconnected(std::int32_t reason)
{
    queueEvent(g_connectRelay, [reason](const VexaConnectEventHandlers& h) { callIfSet(h.disconnected, reason); });
}

void callbackConnectMultiClientConnected()
{
    queueEvent(g_connectRelay, [](const VexaConnectEventHandlers& h) { callIfSet(h.multiClientConnected); });
}

void callbackConnectBecomeClientMode()
{
    queueEvent(g_connectRelay, [](const VexaConnectEventHandlers& h) { callIfSet(h.becomeClientMode); });
}

void callbackNotifySuspendOS()
{
    queueEvent(g_connectRelay, [](const VexaConnectEventHandlers& h) { callIfSet(h.notifySuspendOS); });
}

QStringList libraryCandidates(const QString& libraryName)
{
    // An absolute name, or no application object to ask for its folder, leaves only the name.
    // Otherwise the application's own folder is tried before the bare name, which the loader then
    // searches for; libm.so.6, for example, becomes <appdir>/libm.so.6 and then libm.so.6.
    if (QFileInfo(libraryName).isAbsolute() || !QCoreApplication::instance())
        return {libraryName};
    return {QDir(QCoreApplication::applicationDirPath()).filePath(libraryName), libraryName};
}

} // namespace

VexaUtilsDriver::VexaUtilsDriver(const QString& libraryName)
{
    // Each candidate's load error is collected, so the final message tells why every path failed.
    QString errors;
    for (const QString& candidate : libraryCandidates(libraryName)) {
        _library.setFileName(candidate);
        // The first candidate that loads wins, and later ones are not tried.
        if (_library.load())
            return;
        errors += QStringLiteral(" ") + _library.errorString();
    }
    // Reached only when no candidate loaded; the libraryNotFound kind lets callers tell this case
    // apart from a missing export.
    throw VexaUtilsDriverError(VexaUtilsDriverError::Kind::libraryNotFound,
                               ("Cannot open the engine library " + libraryName + ":" + errors).toStdString());
}

VexaUtilsDriver::~VexaUtilsDriver()
{
    // The engine is not told: its listeners are cleared only by the shutdown that restored the
    // firewall, and otherwise stay registered (this runs in static teardown at exit). Events that
    // still arrive find no receiver and are dropped.
    if (_ownsSearchListener)
        delete g_searchRelay.exchange(nullptr);
    if (_ownsConnectListener)
        delete g_connectRelay.exchange(nullptr);
}

// Looks the export up on each call rather than caching it; an absent symbol throws exportNotFound
// with its name, as the driver test expects for VexaUtils_IsNeedFirewallSetting.
template <class Function>
Function VexaUtilsDriver::resolve(const char* exportName)
{
    QFunctionPointer function = _library.resolve(exportName);
    if (!function)
        throw VexaUtilsDriverError(VexaUtilsDriverError::Kind::exportNotFound,
                                   std::string("Export not found: ") + exportName);
    return reinterpret_cast<Function>(function);
}

bool VexaUtilsDriver::isNeedFirewallSetting()
{
    auto function = resolve<VexaUtils_IsNeedFirewallSetting_t>("VexaUtils_IsNeedFirewallSetting");
    // The wide-string buffers are held in locals, so they live until the engine call returns.
    auto name = toNativeWChar(kFirewallApplicationName);
    auto path = toNativeWChar(kFirewallApplicationName);
    return function(name.get(), path.get());
}

std::int32_t VexaUtilsDriver::setFirewallSetting()
{
    auto function = resolve<VexaUtils_SetFirewallSetting_t>("VexaUtils_SetFirewallSetting");
    auto name = toNativeWChar(kFirewallApplicationName);
    auto path = toNativeWChar(kFirewallApplicationName);
    return function(name.get(), path.get());
}

std::int32_t VexaUtilsDriver::initialize(const QString& locale)
{
    auto function = resolve<VexaUtils_Initialize_t>("VexaUtils_Initialize");
    auto key = toNativeWChar(kSettingKeyPath);
    auto mutexName = toNativeWChar(kMutexName);
    auto localeText = toNativeWChar(locale);
    return function(key.get(), mutexName.get(), localeText.get());
}

void VexaUtilsDriver::setSearchEventListener(VexaSearchEventHandlers handlers)
{
    // The export is resolved before the slot is touched, so a missing export leaves no relay
    // registered.
    auto function = resolve<VexaUtils_SetSearchEventListener_t>("VexaUtils_SetSearchEventListener");
    auto relay = std::make_unique<SearchRelay>();
    relay->handlers = std::move(handlers);
    SearchRelay* expected = nullptr;
    // compare_exchange_strong lets only one relay into the slot; a second registration throws, and
    // the unique_ptr frees the relay it just made.
    if (!g_searchRelay.compare_exchange_strong(expected, relay.get()))
        throw std::logic_error("The search entry points are already registered");
    // Ownership passes to the slot only after the exchange succeeded; this driver deletes the
    // relay on clear or on destruction.
    relay.release();
    _ownsSearchListener = true;
    // The engine is told last, so its first callback already finds the relay in place.
    function(&callbackSearchEnd, &callbackSearchPjInfo);
}

void VexaUtilsDriver::setConnectEventListener(VexaConnectEventHandlers handlers)
{
    auto function = resolve<VexaUtils_SetConnectEventListener_t>("VexaUtils_SetConnectEventListener");
    auto relay = std::make_unique<ConnectRelay>();
    relay->handlers = std::move(handlers);
    ConnectRelay* expected = nullptr;
    if (!g_connectRelay.compare_exchange_strong(expected, relay.get()))
        throw std::logic_error("The connect entry points are already registered");
    relay.release();
    _ownsConnectListener = true;
    function(&callbackConnectConnected, &callbackConnectFailed, &callbackConnectDisconnected,
             &callbackConnectMultiClientConnected, &callbackConnectBecomeClientMode, &callbackNotifySuspendOS);
}

void VexaUtilsDriver::clearSearchEventListener()
{
    // The engine's listener is cleared before the relay is deleted; events already queued for the
    // relay are dropped along with it.
    resolve<VexaUtils_ClearSearchEventListener_t>("VexaUtils_ClearSearchEventListener")();
    // A driver that did not register leaves another instance's relay in place.
    if (_ownsSearchListener) {
        delete g_searchRelay.exchange(nullptr);
        _ownsSearchListener = false;
    }
}

void VexaUtilsDriver::clearConnectEventListener()
{
    resolve<VexaUtils_ClearConnectEventListener_t>("VexaUtils_ClearConnectEventListener")();
    if (_ownsConnectListener) {
        delete g_connectRelay.exchange(nullptr);
        _ownsConnectListener = false;
    }
}

std::int32_t VexaUtilsDriver::uninitialize()
{
    // This and the following thin wrappers return the engine's status code unchanged.
    return resolve<VexaUtils_Uninitialize_t>("VexaUtils_Uninitialize")();
}

std::int32_t VexaUtilsDriver::startAutoSearch(bool onlyManualSearch)
{
    return resolve<VexaUtils_StartAutoSearch_t>("VexaUtils_StartAutoSearch")(onlyManualSearch);
}

std::int32_t VexaUtilsDriver::startManualSearch(const QString& ipAddress)
{
    auto function = resolve<VexaUtils_StartManualSearch_t>("VexaUtils_StartManualSearch");
    auto address = toNativeWChar(ipAddress);
    return function(address.get());
}

std::int32_t VexaUtilsDriver::stopSearch()
{
    return resolve<VexaUtils_StopSearch_t>("VexaUtils_StopSearch")();
}

std::int32_t VexaUtilsDriver::deletePjInfo(NativePjInfo* pjInfo)
{
    // A null record returns -1 without resolving the export, so this check holds even when the
    // library lacks that export.
    if (!pjInfo)
        return -1;
    return resolve<VexaUtils_DeletePjInfo_t>("VexaUtils_DeletePjInfo")(pjInfo);
}

std::int32_t VexaUtilsDriver::startConnectPreSearch(NativePjInfo* pjInfo, NativeConnectPreSearchInfo* info)
{
    return resolve<VexaUtils_StartConnectPreSearch_t>("VexaUtils_StartConnectPreSearch")(pjInfo, info);
}

std::int32_t VexaUtilsDriver::startConnect(NativePjInfo* pjInfo, NativeConnectInfo* info)
{
    return resolve<VexaUtils_StartConnect_t>("VexaUtils_StartConnect")(pjInfo, info);
}

std::int32_t VexaUtilsDriver::startDisconnect()
{
    return resolve<VexaUtils_StartDisconnect_t>("VexaUtils_StartDisconnect")();
}

void VexaUtilsDriver::disconnectWLAN()
{
    resolve<VexaUtils_DisconnectWLAN_t>("VexaUtils_DisconnectWLAN")();
}

std::int32_t VexaUtilsDriver::setEncryption()
{
    // Always passes true; this wrapper offers no way to turn encryption off.
    return resolve<VexaUtils_SetEncryption_t>("VexaUtils_SetEncryption")(true);
}

std::int32_t VexaUtilsDriver::setAudioTransfer()
{
    return resolve<VexaUtils_SetAudioTransfer_t>("VexaUtils_SetAudioTransfer")(true);
}

std::int32_t VexaUtilsDriver::setUseInteractivePen()
{
    return resolve<VexaUtils_SetUseInteractivePen_t>("VexaUtils_SetUseInteractivePen")(true);
}

std::int32_t VexaUtilsDriver::setScreenSharingOnConnect(bool value)
{
    return resolve<VexaUtils_SetScreenSharingOnConnect_t>("VexaUtils_SetScreenSharingOnConnect")(value);
}

std::int32_t VexaUtilsDriver::setProjectionStatus(std::int32_t index)
{
    return resolve<VexaUtils_SetProjectionStatus_t>("VexaUtils_SetProjectionStatus")(index);
}

std::int32_t VexaUtilsDriver::setProjectionBand(std::int32_t index)
{
    return resolve<VexaUtils_SetProjectionBand_t>("VexaUtils_SetProjectionBand")(index);
}

std::int32_t VexaUtilsDriver::getWLANPowerStatus(std::int32_t& status)
{
    // The engine writes into status through the pointer; if the export is missing, resolve throws
    // first and status keeps the caller's value.
    return resolve<VexaUtils_GetWLANPowerStatus_t>("VexaUtils_GetWLANPowerStatus")(kWlanPowerStatusKind, &status);
}

std::int32_t VexaUtilsDriver::recoveryFirewallSetting()
{
    return resolve<VexaUtils_RecovaryFirewallSetting_t>("VexaUtils_RecovaryFirewallSetting")(false);
}
