#pragma once

#include "module_operations.h"
#include "service_installer.h"
#include "service_manager_port.h"
#include "com_operations.h"
#include "server_lock.h"
#include "service_platform.h"

// Where registration writes the classes and where the per-user clean-up looks.
struct RegistryRoots {
    HKEY classes = HKEY_CLASSES_ROOT;
    HKEY users = HKEY_USERS;
};

// The one module object of the service: command line, registration, the service's entry
// and control handler, and the run loop on which every COM call arrives.
class CServiceModule final : public IServerLock {
public:
    static constexpr DWORD kWatcherStopWaitMs = 10000;

    CServiceModule(IServicePlatform& platform, IModuleOperations& moduleOperations, IComOperations& comOperations,
                   IServiceManagerPort& serviceManager, RegistryRoots roots = RegistryRoots());
    ~CServiceModule() override;
    CServiceModule(const CServiceModule&) = delete;
    CServiceModule& operator=(const CServiceModule&) = delete;

    // Loads the service name from string resource 100 and resets the status.
    void Init(HINSTANCE instance);
    // The entry point's work for the process's ANSI command line; answers the exit code.
    int Main(const char* commandLine);

    LONG RegisterServer(BOOL registerTypeLib, BOOL asService);
    LONG UnregisterServer();
    BOOL InstallService();
    BOOL UninstallService();
    BOOL IsInstalled();

    void Start();
    void ServiceMain(DWORD argc, LPWSTR* argv);
    DWORD HandleControl(DWORD control, DWORD eventType, void* eventData, void* context);
    void Run();
    void SetServiceState(DWORD state);
    void LogEvent(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));

    LONG Lock() override;
    LONG Unlock() override;

    const wchar_t* ServiceName() const { return m_serviceName; }
    BOOL IsService() const { return m_isService; }
    const SERVICE_STATUS& Status() const { return m_status; }
    // Starts the display adapter watchdog unless it runs already.
    void StartWatcher();

private:
    static void WINAPI StaticServiceMain(DWORD argc, LPWSTR* argv);
    static DWORD WINAPI StaticHandleControl(DWORD control, DWORD eventType, void* eventData, void* context);
    static DWORD WINAPI WatcherThread(void* module);
    void StopWatcher();
    void RemovePerUserValues();
    void DispatchControl(DWORD control, DWORD eventType, void* eventData);
    void LogControlFailure(DWORD control, const char* what) noexcept;

    IServicePlatform& m_platform;
    IModuleOperations& m_moduleOperations;
    IComOperations& m_comOperations;
    RegistryRoots m_roots;
    CServiceInstaller m_installer;

    wchar_t m_serviceName[256] = {};
    SERVICE_STATUS_HANDLE m_statusHandle = nullptr;
    SERVICE_STATUS m_status{};
    DWORD m_runThreadId = 0;
    BOOL m_isService = TRUE;
    HDEVNOTIFY m_deviceNotify = nullptr;
    LONG m_lockCount = 0;
    HANDLE m_watcherThread = nullptr;
    std::atomic<unsigned char> m_watcherStop{0};
};
