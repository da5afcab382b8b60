/*
 * Main either performs registration for a command-line keyword or reads the AppID's LocalService
 * value to choose between the service dispatcher and a plain local server. Both paths end in Run,
 * which sets up COM, registers the class factory, creates the tool holder and the watchdog thread,
 * and then pumps messages. The loop ends on a WM_QUIT posted by the stop control or by the last
 * Unlock. The static entry points reach the instance through g_module, which is the most recently
 * constructed module.
 */
#include "service_module.h"

#include "class_factory.h"
#include "com_security.h"
#include "command_line.h"
#include "log_channels.h"
#include "resource_ids.h"
#include "service_ids.h"
#include "zva_vexautl_ensv.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <exception>

namespace {

// Set by the constructor, and cleared by the destructor only while it still points at that module;
// StaticServiceMain receives no context pointer, so it needs this global.
CServiceModule* g_module = nullptr;

constexpr char kServiceMainPrefix[] = "CServiceModule::ServiceMain()";

} // namespace

CServiceModule::CServiceModule(IServicePlatform& platform, IModuleOperations& moduleOperations,
                               IComOperations& comOperations, IServiceManagerPort& serviceManager, RegistryRoots roots)
    : m_platform(platform),
      m_moduleOperations(moduleOperations),
      m_comOperations(comOperations),
      m_roots(roots),
      m_installer(serviceManager, m_serviceName, [this] { RemovePerUserValues(); })
{
    // Runs after all members are initialized; m_installer already holds this array's address, so
    // it sees this name and any name Init loads later.
    wcscpy(m_serviceName, kServiceName);
    g_module = this;
}

CServiceModule::~CServiceModule()
{
    // The watcher writes to the log channels, which are closed after the module.
    StopWatcher();
    // Closing the handle does not end the thread; it only releases the module's reference to it.
    if (m_watcherThread != nullptr)
        CloseHandle(m_watcherThread);
    if (g_module == this)
        g_module = nullptr;
}

void CServiceModule::Init(HINSTANCE instance)
{
    wchar_t name[256];
    // LoadStringW returns 0 when the resource is missing, in which case kServiceName stays; a
    // longer string is truncated to 255 characters.
    if (LoadStringW(instance, IDS_SERVICENAME, name, 256) > 0)
        wcscpy(m_serviceName, name);
    m_status = SERVICE_STATUS{};
    m_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    m_status.dwCurrentState = SERVICE_STOPPED;
    m_status.dwControlsAccepted = SERVICE_ACCEPT_STOP;
    // Reset to TRUE so Start tries the dispatcher unless Main later finds no LocalService value.
    m_isService = TRUE;
}

int CServiceModule::Main(const char* commandLine)
{
    // Registration keywords end the process with the registration's result and never start the
    // service.
    switch (FindCommandKeyword(commandLine)) {
    case CommandKeyword::UnregServer: return UnregisterServer();
    case CommandKeyword::RegServer: return RegisterServer(TRUE, FALSE);
    case CommandKeyword::Service: return RegisterServer(TRUE, TRUE);
    case CommandKeyword::None: break;
    }

    HKEY appIds = nullptr;
    LONG status = RegOpenKeyExW(m_roots.classes, L"AppID", 0, KEY_READ, &appIds);
    // A missing AppID key ends Main with the registry error as the exit code, before any
    // dispatcher or run loop starts.
    if (status != ERROR_SUCCESS)
        return status;
    HKEY appId = nullptr;
    status = RegOpenKeyExW(appIds, kAppIdText, 0, KEY_READ, &appId);
    RegCloseKey(appIds);
    if (status != ERROR_SUCCESS)
        return status;
    char localService[260];
    DWORD size = sizeof localService;
    // Only the value's existence matters; its text is never compared with the service name. A
    // value longer than 260 bytes returns ERROR_MORE_DATA and so counts as not a service.
    m_isService = RegQueryValueExA(appId, "LocalService", nullptr, nullptr, reinterpret_cast<BYTE*>(localService),
                                   &size) == ERROR_SUCCESS;
    RegCloseKey(appId);

    Start();
    // dwWin32ExitCode is only ever set to 0 in this module, so a run that reaches Start returns 0.
    return static_cast<int>(m_status.dwWin32ExitCode);
}

void CServiceModule::Start()
{
    // When the dispatcher cannot be run, the module falls back to being a local server and runs
    // the loop on this thread.
    if (m_isService && !m_platform.RunDispatcher(m_serviceName, &StaticServiceMain))
        m_isService = FALSE;
    if (!m_isService)
        Run();
}

void WINAPI CServiceModule::StaticServiceMain(DWORD argc, LPWSTR* argv)
{
    g_module->ServiceMain(argc, argv);
}

DWORD WINAPI CServiceModule::StaticHandleControl(DWORD control, DWORD eventType, void* eventData, void* context)
{
    return g_module->HandleControl(control, eventType, eventData, context);
}

void CServiceModule::ServiceMain(DWORD, LPWSTR*)
{
    m_status.dwCurrentState = SERVICE_START_PENDING;
    // The control handler must be registered first because SetStatus needs its handle; without one
    // the service reports nothing and returns.
    m_statusHandle = m_platform.RegisterControlHandler(m_serviceName, &StaticHandleControl);
    if (m_statusHandle == nullptr) {
        LogEvent("Handler not installed");
        return;
    }
    SetServiceState(SERVICE_START_PENDING);
    m_status.dwWin32ExitCode = 0;
    m_status.dwCheckPoint = 0;
    m_status.dwWaitHint = 0;

    m_deviceNotify = m_platform.RegisterVolumeNotification(m_statusHandle);
    CLogManager& log = Log(LogChannel::DORV_SERVICE_LOG);
    // A failed volume notification is only logged; the service still runs without the events it
    // would have delivered.
    if (m_deviceNotify != nullptr) {
        log.LogPrintf("%s RegisterDeviceNotification OK.", kServiceMainPrefix);
    } else {
        const DWORD error = GetLastError();
        char message[1024] = {};
        // If FormatMessageA finds no text, message stays empty from its zero initializer and the
        // line shows only the code.
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), message, sizeof message, nullptr);
        char text[1024];
        std::snprintf(text, sizeof text, "RegisterDeviceNotification Error,[%lu][%s]", error, message);
        log.LogPrintf("%s %s", kServiceMainPrefix, text);
    }

    // Blocks until WM_QUIT; STOPPED is reported only after Run has torn down COM and the tools.
    Run();

    SetServiceState(SERVICE_STOPPED);
    LogEvent("Service stopped");
}

DWORD CServiceModule::HandleControl(DWORD control, DWORD eventType, void* eventData, void*)
{
    // Nothing may leave the handler into the service control dispatcher: a control whose work
    // fails (a device check out of memory) is logged and answered like any other.
    try {
        DispatchControl(control, eventType, eventData);
    } catch (const std::exception& error) {
        LogControlFailure(control, error.what());
    } catch (...) {
        LogControlFailure(control, "unknown exception");
    }
    // Answers NO_ERROR for every control, including unknown ones that only log.
    return NO_ERROR;
}

void CServiceModule::LogControlFailure(DWORD control, const char* what) noexcept
{
    try {
        Log(LogChannel::DORV_SERVICE_LOG)
            .LogPrintf("CServiceModule::HandleControl() control[%lu] exception[%s]", control, what);
    } catch (...) {
        // Not even the line could be written; the handler still returns.
    }
}

void CServiceModule::DispatchControl(DWORD control, DWORD eventType, void* eventData)
{
    switch (control) {
    // Stop order: device notifications are unregistered, STOP_PENDING is reported, the watcher is
    // told to stop and waited for, and WM_QUIT is posted to the run thread, whose loop then ends.
    case SERVICE_CONTROL_STOP:
        m_platform.UnregisterNotification(m_deviceNotify);
        m_deviceNotify = nullptr;
        SetServiceState(SERVICE_STOP_PENDING);
        StopWatcher();
        m_platform.PostQuit(m_runThreadId);
        break;
    case SERVICE_CONTROL_PAUSE:
    case SERVICE_CONTROL_CONTINUE:
    case SERVICE_CONTROL_INTERROGATE:
    case SERVICE_CONTROL_SHUTDOWN: break;
    case SERVICE_CONTROL_DEVICEEVENT:
        // The USB-key check runs before the Wombel check for every device event, on the handler's
        // thread.
        m_moduleOperations.DeviceCheck(eventType, eventData);
        m_moduleOperations.WombelDeviceCheck(eventType, eventData);
        break;
    default: LogEvent("Bad service request"); break;
    }
}

void CServiceModule::Run()
{
    m_runThreadId = GetCurrentThreadId();
    // S_FALSE, which means already initialized, also counts as success and is balanced by
    // CoUninitialize below; only a failure skips that call.
    const HRESULT initialized = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    CComSecurity security;
    // Its result is ignored, and it runs before the class object is registered, as
    // CoInitializeSecurity must precede marshalling any interface.
    security.Apply();

    ITypeInfo* typeInfo = nullptr;
    CVEXAUTL_ENSVAFactory* factory = nullptr;
    DWORD registration = 0;
    // Without type info no class object is registered, yet the loop still runs.
    if (SUCCEEDED(LoadInterfaceTypeInfo(nullptr, &typeInfo))) {
        factory = new CVEXAUTL_ENSVAFactory(m_comOperations, *this, typeInfo);
        typeInfo->Release();
        CoRegisterClassObject(CLSID_VEXAUTL_ENSVA, factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &registration);
    }

    LogEvent("Service started");
    if (m_isService)
        SetServiceState(SERVICE_RUNNING);

    // Tools and watcher are set up once; the watcher starts even when CreateTools left the holder
    // empty.
    if (!m_moduleOperations.HasTools()) {
        m_moduleOperations.CreateTools();
        StartWatcher();
    }

    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on error, and either ends the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);

    // COM lets go of the class object at the revocation; a client may hold it longer, so the
    // module gives up its own reference and the last one to let go deletes it.
    if (registration != 0)
        CoRevokeClassObject(registration);
    if (factory != nullptr)
        factory->Release();
    // Released only after the class object is revoked and the module's factory reference dropped.
    m_moduleOperations.ReleaseTools();
    if (SUCCEEDED(initialized))
        CoUninitialize();
}

void CServiceModule::StartWatcher()
{
    if (m_watcherThread != nullptr)
        return;
    // Cleared before the thread starts so an earlier stop request does not end the new watcher at
    // once; a failed CreateThread leaves the handle null, so a later call tries again.
    m_watcherStop = 0;
    m_watcherThread = CreateThread(nullptr, 0, &WatcherThread, this, 0, nullptr);
}

DWORD WINAPI CServiceModule::WatcherThread(void* module)
{
    auto* self = static_cast<CServiceModule*>(module);
    return self->m_moduleOperations.RunWatcher(self->m_watcherStop);
}

void CServiceModule::StopWatcher()
{
    if (m_watcherThread == nullptr)
        return;
    m_watcherStop = 1;
    // Waits at most 10 seconds; the handle stays set, so StartWatcher will not start a second
    // thread after a stop.
    WaitForSingleObject(m_watcherThread, kWatcherStopWaitMs);
}

void CServiceModule::SetServiceState(DWORD state)
{
    m_status.dwCurrentState = state;
    // m_statusHandle is null until ServiceMain registers the handler, which is why Run reports
    // RUNNING only in service mode.
    m_platform.SetStatus(m_statusHandle, m_status);
}

void CServiceModule::LogEvent(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // Output longer than 255 characters is truncated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (m_isService)
        m_platform.ReportEvent(m_serviceName, text);
    else
        m_platform.WriteLine(text);
}

LONG CServiceModule::Lock()
{
    return InterlockedIncrement(&m_lockCount);
}

LONG CServiceModule::Unlock()
{
    const LONG count = InterlockedDecrement(&m_lockCount);
    // As a local server, releasing the last lock ends the run loop; as a service, only the stop
    // control ends it.
    if (count == 0 && !m_isService)
        m_platform.PostQuit(m_runThreadId);
    return count;
}
