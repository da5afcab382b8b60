/*
 * Tests CServiceModule with every dependency replaced. FakePlatform records service-manager,
 * event-log and console traffic as strings. FakeModuleOperations stands in for the device checks,
 * tool objects and watcher thread, and NoServiceManager answers absent to everything. Two
 * ScratchRegistry keys serve as the classes and users roots. The fixture calls Init before each
 * test; the tests then drive Main, ServiceMain and HandleControl, some on a second thread as the
 * service manager would, checking the order of statuses, events and quit, and RecordingLog's
 * lines.
 */
#include "fake_com_operations.h"
#include "recording_log.h"
#include "scratch_registry.h"
#include "service_module.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records what the module asks of the platform, from any thread.
class FakePlatform : public IServicePlatform {
public:
    // False makes RunDispatcher report that no service manager connected, so Main goes on serving
    // inside the process itself.
    bool dispatcherConnects = false;
    bool handlerRegisters = true;
    bool notificationRegisters = false;

    bool RunDispatcher(const wchar_t*, LPSERVICE_MAIN_FUNCTIONW) override { return dispatcherConnects; }
    SERVICE_STATUS_HANDLE RegisterControlHandler(const wchar_t*, LPHANDLER_FUNCTION_EX) override
    {
        // Any non-null handle will do, since the fake never uses it beyond comparing it with null.
        return handlerRegisters ? reinterpret_cast<SERVICE_STATUS_HANDLE>(0x1234) : nullptr;
    }
    void SetStatus(SERVICE_STATUS_HANDLE, const SERVICE_STATUS& status) override
    {
        add("status " + std::to_string(status.dwCurrentState));
    }
    HDEVNOTIFY RegisterVolumeNotification(SERVICE_STATUS_HANDLE) override
    {
        if (notificationRegisters)
            return reinterpret_cast<HDEVNOTIFY>(0x5678);
        // Failing with ERROR_INVALID_HANDLE sets the error 6 that the lifecycle test finds in the
        // logged RegisterDeviceNotification line.
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void UnregisterNotification(HDEVNOTIFY notification) override
    {
        add(notification != nullptr ? "unregister notification" : "unregister nothing");
    }
    void ReportEvent(const wchar_t*, const char* text) override { add(std::string("event ") + text); }
    void WriteLine(const char* text) override { add(std::string("line ") + text); }
    void PostQuit(DWORD threadId) override
    {
        add("quit");
        // A real WM_QUIT is posted so that the module's message loop on that thread actually ends.
        PostThreadMessageW(threadId, WM_QUIT, 0, 0);
    }

    // The readers and add all lock m_mutex because the service thread writes entries while the
    // test thread polls them.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return std::move(m_log);
    }
    bool contains(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (const auto& e : m_log)
            if (e == entry)
                return true;
        return false;
    }

private:
    void add(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_log.push_back(entry);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_log;
};

class FakeModuleOperations : public IModuleOperations {
public:
    std::vector<std::string> calls;
    std::atomic<bool> watcherRunning{false};
    std::atomic<bool> tools{false};
    // Thrown by the USB-key check when set, as by a device check that runs out of memory.
    std::function<void()> deviceCheckFails;

    void CreateTools() override { tools = true; }
    void ReleaseTools() override { tools = false; }
    bool HasTools() override { return tools; }
    void DeviceCheck(DWORD type, void* data) override
    {
        // Throwing before the call is recorded leaves no DeviceCheck entry for a failed check.
        if (deviceCheckFails)
            deviceCheckFails();
        calls.push_back("DeviceCheck " + std::to_string(type) + " " + static_cast<const char*>(data));
    }
    void WombelDeviceCheck(DWORD type, void* data) override
    {
        calls.push_back("WombelDeviceCheck " + std::to_string(type) + " " + static_cast<const char*>(data));
    }
    // Spins in 5 ms steps until the module sets stop and clears watcherRunning only on the way
    // out, so a test can tell whether the stop waited for the thread.
    DWORD RunWatcher(const std::atomic<unsigned char>& stop) override
    {
        watcherRunning = true;
        while (stop == 0)
            Sleep(5);
        watcherRunning = false;
        return 0;
    }
};

class NoServiceManager : public IServiceManagerPort {
public:
    bool Exists(const wchar_t*) override { return false; }
    bool IsGone(const wchar_t*) override { return true; }
    CreateResult CreateAndStart(const wchar_t*, const wchar_t*, const wchar_t*) override
    {
        return CreateResult::Failed;
    }
    bool StopAndDelete(const wchar_t*) override { return false; }
};

class ServiceModuleTest : public ::testing::Test {
protected:
    void SetUp() override { module.Init(GetModuleHandleW(nullptr)); }

    // Declared before module, the scratch keys are built first and outlive it. Their handles
    // become the module's registry roots.
    ScratchRegistry classes{L"Classes"};
    ScratchRegistry users{L"Users"};
    FakePlatform platform;
    FakeModuleOperations moduleOperations;
    FakeComOperations comOperations;
    NoServiceManager serviceManager;
    RecordingLog log{LogChannel::DORV_SERVICE_LOG};
    CServiceModule module{platform, moduleOperations, comOperations, serviceManager,
                          RegistryRoots{classes.root(), users.root()}};
};

TEST_F(ServiceModuleTest, InitLoadsTheServiceNameAndTheStoppedStatus)
{
    EXPECT_STREQ(module.ServiceName(), L"ZVA_VEXAUTL_ENSV");
    EXPECT_TRUE(module.IsService());
    const SERVICE_STATUS& status = module.Status();
    EXPECT_EQ(status.dwServiceType, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(status.dwControlsAccepted, static_cast<DWORD>(SERVICE_ACCEPT_STOP));
    EXPECT_EQ(status.dwWin32ExitCode, 0u);
}

TEST_F(ServiceModuleTest, WithoutRegistrationTheProgramEndsWithTheOpenError)
{
    // Main ends with the open error ERROR_FILE_NOT_FOUND both with no AppID key and with AppID
    // present but lacking the subkey the plain-server test creates. In neither case does it report
    // anything to the platform.
    EXPECT_EQ(module.Main("ZVA_VEXAUTL_ENSV.exe"), ERROR_FILE_NOT_FOUND);
    classes.createKey(L"AppID");
    EXPECT_EQ(module.Main("ZVA_VEXAUTL_ENSV.exe -Embedding"), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(platform.take().empty());
}

TEST_F(ServiceModuleTest, ControlHandlerTable)
{
    char data[] = "volume";
    EXPECT_EQ(module.HandleControl(SERVICE_CONTROL_DEVICEEVENT, DBT_DEVICEARRIVAL, data, nullptr),
              static_cast<DWORD>(NO_ERROR));
    // 32768 is DBT_DEVICEARRIVAL printed in decimal, and both checks receive the same event type
    // and data.
    EXPECT_EQ(moduleOperations.calls,
              (std::vector<std::string>{"DeviceCheck 32768 volume", "WombelDeviceCheck 32768 volume"}));

    for (DWORD control :
         {SERVICE_CONTROL_PAUSE, SERVICE_CONTROL_CONTINUE, SERVICE_CONTROL_INTERROGATE, SERVICE_CONTROL_SHUTDOWN}) {
        EXPECT_EQ(module.HandleControl(control, 0, nullptr, nullptr), static_cast<DWORD>(NO_ERROR));
    }
    EXPECT_TRUE(platform.take().empty());

    // A control code outside the handled ones is reported as an event, yet it is still answered
    // NO_ERROR.
    EXPECT_EQ(module.HandleControl(128, 0, nullptr, nullptr), static_cast<DWORD>(NO_ERROR));
    EXPECT_EQ(platform.take(), (std::vector<std::string>{"event Bad service request"}));
}

TEST_F(ServiceModuleTest, AFailingDeviceCheckIsLoggedAndNeverLeavesTheHandler)
{
    const struct {
        const char* name;
        std::function<void()> failure;
        const char* line;
    } cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); },
         "CServiceModule::HandleControl() control[11] exception[std::bad_alloc]"},
        {"a standard exception", [] { throw std::runtime_error("broken device"); },
         "CServiceModule::HandleControl() control[11] exception[broken device]"},
        {"anything else", [] { throw 7; }, "CServiceModule::HandleControl() control[11] exception[unknown exception]"},
    };
    char data[] = "volume";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        moduleOperations.deviceCheckFails = c.failure;
        // Starting from ERROR_GEN_FAILURE proves that HandleControl returned and assigned NO_ERROR
        // rather than letting the exception out. The logged line names control 11,
        // SERVICE_CONTROL_DEVICEEVENT, and the exception's what() text, or unknown exception for a
        // non-standard throw.
        DWORD answer = ERROR_GEN_FAILURE;
        EXPECT_NO_THROW(answer = module.HandleControl(SERVICE_CONTROL_DEVICEEVENT, DBT_DEVICEARRIVAL, data, nullptr));
        EXPECT_EQ(answer, static_cast<DWORD>(NO_ERROR));
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{c.line}));
    }
    // The handler goes on serving the controls after.
    moduleOperations.deviceCheckFails = nullptr;
    EXPECT_EQ(module.HandleControl(SERVICE_CONTROL_DEVICEEVENT, DBT_DEVICEARRIVAL, data, nullptr),
              static_cast<DWORD>(NO_ERROR));
    // The failed cases recorded nothing, so only this last arrival appears.
    EXPECT_EQ(moduleOperations.calls,
              (std::vector<std::string>{"DeviceCheck 32768 volume", "WombelDeviceCheck 32768 volume"}));
}

TEST_F(ServiceModuleTest, StopEndsTheWatcherAndTheRunLoop)
{
    module.StartWatcher();
    // Waits up to about one second (200 polls of 5 ms) for the watcher thread to begin.
    for (int i = 0; i < 200 && !moduleOperations.watcherRunning; ++i)
        Sleep(5);
    ASSERT_TRUE(moduleOperations.watcherRunning);
    EXPECT_EQ(module.HandleControl(SERVICE_CONTROL_STOP, 0, nullptr, nullptr), static_cast<DWORD>(NO_ERROR));
    // Checked right after HandleControl returns, so the stop must have waited for the watcher to
    // finish.
    EXPECT_FALSE(moduleOperations.watcherRunning);
    // With no notification registered, stop unregisters nothing, reports 3 (SERVICE_STOP_PENDING)
    // and posts quit.
    EXPECT_EQ(platform.take(), (std::vector<std::string>{"unregister nothing", "status 3", "quit"}));
}

TEST_F(ServiceModuleTest, APlainServerEndsWhenItsLastLockGoes)
{
    MSG message;
    // Peeking creates this thread's message queue, so the WM_QUIT posted from the client thread is
    // not lost before Main starts its loop.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    classes.createKey(L"AppID\\{096DABB6-E338-410D-A881-BE69A56F73B2}");
    // No LocalService: the process serves as a plain COM server on this thread until a
    // client's object goes; the fake's quit ends the loop.
    std::thread client([this] {
        // Waits up to about two seconds for Main to start serving, then takes and drops one lock.
        // Releasing that last lock is what ends the plain server.
        for (int i = 0; i < 400 && !platform.contains("line Service started"); ++i)
            Sleep(5);
        module.Lock();
        module.Unlock();
    });
    EXPECT_EQ(module.Main("ZVA_VEXAUTL_ENSV.exe -Embedding"), 0);
    client.join();
    EXPECT_FALSE(module.IsService());
    EXPECT_EQ(platform.take(), (std::vector<std::string>{"line Service started", "quit"}));
    // The tools are released on the way out of Main.
    EXPECT_FALSE(moduleOperations.tools);
}

TEST_F(ServiceModuleTest, ServiceLifecycleReportsEachState)
{
    // ServiceMain runs on its own thread, as the service manager would run it, leaving this thread
    // free to send controls.
    std::thread serviceThread([this] { module.ServiceMain(0, nullptr); });
    for (int i = 0; i < 400 && !(platform.contains("status 4") && moduleOperations.tools); ++i)
        Sleep(5);
    ASSERT_TRUE(platform.contains("status 4"));
    ASSERT_TRUE(moduleOperations.tools);
    // While the service runs, the last client going does not end it.
    module.Lock();
    module.Unlock();
    // Only the stop ends the service, which is why the expected log holds a single quit.
    module.HandleControl(SERVICE_CONTROL_STOP, 0, nullptr, nullptr);
    serviceThread.join();

    // The states follow the Win32 numbers: 2 is start pending, 4 running, 3 stop pending and 1
    // stopped.
    EXPECT_EQ(platform.take(),
              (std::vector<std::string>{"status 2", "event Service started", "status 4", "unregister nothing",
                                        "status 3", "quit", "status 1", "event Service stopped"}));
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The fake's notification failure surfaces here as error 6 inside the logged line.
    EXPECT_EQ(lines[0].rfind("CServiceModule::ServiceMain() RegisterDeviceNotification Error,[6][", 0), 0u) << lines[0];
    EXPECT_FALSE(moduleOperations.tools);
}

TEST_F(ServiceModuleTest, ServiceWithoutHandlerOnlyReportsIt)
{
    platform.handlerRegisters = false;
    // ServiceMain returns at once on this thread, and no status is ever reported.
    module.ServiceMain(0, nullptr);
    EXPECT_EQ(platform.take(), (std::vector<std::string>{"event Handler not installed"}));
}

TEST_F(ServiceModuleTest, DeviceNotificationRegisteredIsLoggedAndUnregisteredAtStop)
{
    platform.notificationRegisters = true;
    std::thread serviceThread([this] { module.ServiceMain(0, nullptr); });
    for (int i = 0; i < 400 && !platform.contains("status 4"); ++i)
        Sleep(5);
    module.HandleControl(SERVICE_CONTROL_STOP, 0, nullptr, nullptr);
    serviceThread.join();
    EXPECT_TRUE(platform.contains("unregister notification"));
    // A registered notification logs OK instead of the error line and is unregistered with its
    // real handle at stop.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"CServiceModule::ServiceMain() RegisterDeviceNotification OK."}));
}

} // namespace
