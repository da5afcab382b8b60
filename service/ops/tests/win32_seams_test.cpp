// The Win32 implementations of the seams, run against what Wine provides.
#include "arrival/device_arrival_system.h"
#include "devices/device_installer.h"
#include "display/indirect_display_mgr.h"
#include "display/mutex_probe.h"
#include "firewall/firewall_control.h"
#include "launch/authenticode_info.h"
#include "launch/launch_platform.h"
#include "launch/program_launcher.h"
#include "launch/trust_verifier.h"
#include "network/registry_access.h"
#include "network/tcpip_bindings.h"
#include "network/zv_net_set.h"
#include "scm/service_control.h"
#include "touch/zelvo_touch_device.h"
#include "service_operations.h"
#include "vexautl_operations.h"

#include "failing_allocation.h"
#include "recording_log.h"

#include <dbt.h>
#include <gtest/gtest.h>
#include <iphlpapi.h>
// The HID header declares its functions without C linkage.
extern "C" {
#include <hidsdi.h>
}
#include <setupapi.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Cuts the executable's path at its last backslash, so the result has no trailing separator. With
// no backslash, find_last_of gives npos and the whole text is returned.
std::string OwnFolder()
{
    char path[MAX_PATH] = {};
    // The path is truncated at MAX_PATH characters.
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string text(path);
    return text.substr(0, text.find_last_of('\\'));
}

std::string OwnPath()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

std::string HelperPath()
{
    // The helper program must sit in the same folder as the test binary.
    return OwnFolder() + "\\zva_ops_test_helper.exe";
}

// A scratch key below HKLM\SOFTWARE, removed with everything below it afterwards.
class ScratchKeys {
public:
    ~ScratchKeys()
    {
        // Both deletes run for every recorded path and their results are ignored, so a path
        // already gone with its parent does no harm.
        for (const auto& path : m_paths) {
            RegDeleteTreeA(HKEY_LOCAL_MACHINE, path.c_str());
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
        }
    }
    void Create(const std::string& path)
    {
        HKEY key = nullptr;
        // A failed ASSERT returns from Create only, not from the test, and the path is then not
        // recorded for removal.
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        RegCloseKey(key);
        m_paths.push_back(path);
    }
    static void SetString(const std::string& path, const char* name, const std::string& text)
    {
        // The size counts the terminator, as REG_SZ data needs.
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, path.c_str(), name, REG_SZ, text.c_str(),
                        static_cast<DWORD>(text.size() + 1));
    }
    static void SetDword(const std::string& path, const char* name, DWORD value)
    {
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, path.c_str(), name, REG_DWORD, &value, sizeof(value));
    }
    static std::optional<DWORD> Dword(const std::string& path, const char* name)
    {
        DWORD value = 0;
        DWORD size = sizeof(value);
        // RRF_RT_REG_DWORD makes a value of another type fail as well, so both a missing value and
        // a non-DWORD value give nullopt.
        if (RegGetValueA(HKEY_LOCAL_MACHINE, path.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        return value;
    }

private:
    std::vector<std::string> m_paths;
};

TEST(Win32Registry, OpensOnlyExistingKeysAndRoundTripsValues)
{
    ScratchKeys scratch;
    scratch.Create("SOFTWARE\\ZvaOpsSeamTest");
    auto registry = CreateWin32RegistryAccess();
    // Opening a missing key must not create it, and the direct RegOpenKeyExA that follows confirms
    // the key is still absent.
    EXPECT_EQ(registry->OpenLocalMachine("SOFTWARE\\ZvaOpsSeamTest\\Missing", KEY_READ | KEY_WRITE), nullptr);
    HKEY probe = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ZvaOpsSeamTest\\Missing", 0, KEY_READ, &probe),
              ERROR_SUCCESS);

    auto key = registry->OpenLocalMachine("SOFTWARE\\ZvaOpsSeamTest", KEY_READ | KEY_WRITE);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->Set("Flag", REG_DWORD, DwordData(7)));
    // A room of 4 bytes holds the DWORD. A room of 2 cannot hold it, so the query answers nothing
    // rather than part of the value.
    EXPECT_EQ(DwordOf(key->Query("Flag", 4)), 7u);
    EXPECT_FALSE(key->Query("Flag", 2)) << "a value longer than the room is not read";
    EXPECT_TRUE(key->Delete("Flag"));
    EXPECT_FALSE(key->Query("Flag", 4));
    // The value is already gone, so a second delete fails.
    EXPECT_FALSE(key->Delete("Flag"));
}

TEST(Win32Registry, NetSetWorksOnTheRealKeys)
{
    const std::string guid = "{0DD0A5E1-5E57-4A1B-9C3D-0123456789AB}";
    // The connection key holds the PnP id that GetPnPIDFromGUID reads. The Tcpip interface key
    // starts with DHCP off, so InitializeNIC's change can be seen.
    const std::string connection =
        "SYSTEM\\CurrentControlSet\\Control\\Network\\{4d36e972-e325-11ce-bfc1-08002be10318}\\" + guid;
    const std::string interfaceKey = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\" + guid;
    const std::string backup = "SOFTWARE\\ZvaOpsSeamBackup";
    ScratchKeys scratch;
    scratch.Create(connection);
    scratch.Create(connection + "\\Connection");
    scratch.Create(interfaceKey);
    scratch.Create(backup);
    ScratchKeys::SetString(connection + "\\Connection", "PnpInstanceID", "ROOT\\NET\\0042");
    ScratchKeys::SetDword(interfaceKey, "EnableDHCP", 0);

    // Captures PRJ_SEARCH_LOG for the test's duration.
    RecordingLog searchLog(LogChannel::PRJ_SEARCH_LOG);
    auto registry = CreateWin32RegistryAccess();
    auto bindings = CreateWin32TcpipBindings();
    CZV_NetSet netSet(*registry, *bindings);
    ASSERT_EQ(netSet.GetPnPIDFromGUID(guid), 1);
    EXPECT_EQ(netSet.PnpInstanceId(), "ROOT\\NET\\0042");
    // Only the address is checked afterwards. The mask is passed but not read back.
    EXPECT_EQ(netSet.SetIP("10.20.30.40", "255.255.0.0", 0), 1);

    char text[64] = {};
    DWORD size = sizeof(text);
    DWORD type = 0;
    ASSERT_EQ(RegGetValueA(HKEY_LOCAL_MACHINE, interfaceKey.c_str(), "IPAddress", RRF_RT_ANY, &type, text, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    // The multi-string is the 11 address characters, its terminator and the list's closing
    // terminator: 13 bytes.
    EXPECT_EQ(std::string(text, size), std::string("10.20.30.40\0\0", 13));

    // Initializing sets the backup flag to 1 and turns DHCP on. Uninitializing puts DHCP back to 0
    // and removes the flag.
    EXPECT_EQ(netSet.InitializeNIC(backup), 1);
    EXPECT_EQ(ScratchKeys::Dword(backup, "BackupIPSettingFlg"), 1u);
    EXPECT_EQ(ScratchKeys::Dword(interfaceKey, "EnableDHCP"), 1u);
    EXPECT_EQ(netSet.UnInitializeNIC(backup), 1);
    EXPECT_EQ(ScratchKeys::Dword(interfaceKey, "EnableDHCP"), 0u);
    EXPECT_FALSE(ScratchKeys::Dword(backup, "BackupIPSettingFlg"));

    EXPECT_EQ(netSet.RefreshTcpip(), 1) << "no TCP/IP binding path for this adapter";
}

class Win32ServiceControl : public testing::Test {
protected:
    static constexpr const char* kName = "ZvaOpsSeamTestService";

    void SetUp() override
    {
        // Removes a service left by an interrupted run, so CreateServiceA does not meet an
        // existing name.
        TearDown(); // left over from an interrupted run
        SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(manager, nullptr);
        // The helper's path is quoted so a folder with spaces stays one argument. "service" and
        // the name select the helper's service mode.
        const std::string command = "\"" + HelperPath() + "\" service " + kName;
        SC_HANDLE service =
            CreateServiceA(manager, kName, kName, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                           SERVICE_ERROR_NORMAL, command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(service, nullptr) << GetLastError();
        CloseServiceHandle(service);
        CloseServiceHandle(manager);
    }
    void TearDown() override
    {
        SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        SC_HANDLE service = OpenServiceA(manager, kName, SERVICE_ALL_ACCESS);
        if (service != nullptr) {
            SERVICE_STATUS status = {};
            // Stop is requested first, and its result is ignored when the service is not running.
            ControlService(service, SERVICE_CONTROL_STOP, &status);
            DeleteService(service);
            CloseServiceHandle(service);
        }
        // Also runs when the service was not found, so the manager handle is always closed.
        CloseServiceHandle(manager);
    }

    // manager is declared before control, which keeps a reference to it.
    std::unique_ptr<ServiceManager> manager = CreateWin32ServiceManager();
    CServiceControl control{*manager};
};

TEST_F(Win32ServiceControl, StartsQueriesAndStopsAServiceThroughTheManager)
{
    EXPECT_EQ(control.IsActiveWin32(kName), 0);
    // The lowercase name still finds the service, and flag 1 also covers dependents, of which the
    // helper has none.
    EXPECT_EQ(control.Start("zvaopsseamtestservice", 1), 1);
    EXPECT_EQ(control.IsActiveWin32(kName), 1);
    EXPECT_EQ(control.IsActiveDriver(kName), 0);
    EXPECT_EQ(control.Start(kName, 0), 1) << "starting a running service is refused, which counts as done";
    EXPECT_EQ(control.Stop(kName, 1), 1);
    EXPECT_EQ(control.IsActiveWin32(kName), 0);
    EXPECT_EQ(control.Stop(kName, 0), 1) << "stopping a stopped service";
    // An unknown service answers 0.
    EXPECT_EQ(control.Start("ZvaOpsNoSuchService", 0), 0);
}

// Reads what the helper wrote into its current folder, waiting for it to appear.
std::string WaitForCommandLine(const std::string& output)
{
    // Polls 100 times at 50 ms, about five seconds. An empty file counts as not yet written, since
    // the helper may have created it but not filled it yet.
    for (int i = 0; i < 100; ++i) {
        std::ifstream in(output, std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            if (!text.str().empty()) {
                return text.str();
            }
        }
        Sleep(50);
    }
    // A marker the tests never expect, so a missing file shows up in the failed comparison.
    return "<not written>";
}

TEST(Win32Launch, LockedProgramCanBeReadButNotWrittenOrDeleted)
{
    // Works on a copy so the helper itself stays free for the other tests.
    const std::string copy = OwnFolder() + "\\zva_ops_locked_copy.exe";
    ASSERT_TRUE(CopyFileA(HelperPath().c_str(), copy.c_str(), FALSE));
    auto platform = CreateWin32LaunchPlatform();
    HANDLE locked = platform->OpenFileLocked(copy);
    ASSERT_NE(locked, nullptr);

    // Asks for full sharing, so only the lock's own share mode decides. Reading succeeds, while
    // writing gets a sharing violation and delete and rename are refused.
    HANDLE reader = CreateFileA(copy.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    HANDLE writer = CreateFileA(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(DeleteFileA(copy.c_str()));
    EXPECT_FALSE(MoveFileExA(copy.c_str(), (copy + ".moved").c_str(), MOVEFILE_REPLACE_EXISTING));

    // The locked program still starts.
    HANDLE own = nullptr;
    // TOKEN_DUPLICATE is the access that duplication into a primary token needs.
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE, &own));
    HANDLE token = platform->DuplicatePrimaryToken(own);
    CloseHandle(own);
    ASSERT_NE(token, nullptr);
    void* environment = platform->CreateEnvironment(token);
    ASSERT_NE(environment, nullptr);
    const std::string output = OwnFolder() + "\\cmdline.txt";
    // Old output is removed so a file from an earlier run cannot be read.
    DeleteFileA(output.c_str());
    DWORD error = 0;
    // The helper runs in OwnFolder and writes its command line there. error receives the failure
    // code, which is printed if the start fails.
    EXPECT_TRUE(platform->CreateProcessAsUser(token, copy, " locked", OwnFolder(), environment, error)) << error;
    // The helper sees exactly the parameters given, with no program path in front.
    EXPECT_EQ(WaitForCommandLine(output), " locked");
    DeleteFileA(output.c_str());
    platform->DestroyEnvironment(environment);
    platform->Close(token);

    platform->Close(locked);
    bool deleted = false;
    // Up to 40 tries at 50 ms once the lock is closed, since the child may still hold its image.
    for (int i = 0; i < 40 && !deleted; ++i) {
        deleted = DeleteFileA(copy.c_str()) != FALSE; // the started copy may still be exiting
        if (!deleted) {
            Sleep(50);
        }
    }
    EXPECT_TRUE(deleted);
    // A missing file gives a null handle rather than INVALID_HANDLE_VALUE.
    EXPECT_EQ(platform->OpenFileLocked(OwnFolder() + "\\no_such_program.exe"), nullptr);
}

TEST(Win32Launch, ConsoleUserStartGetsExactlyTheGivenCommandLine)
{
    auto platform = CreateWin32LaunchPlatform();
    auto verifier = CreateWin32TrustVerifier();
    // The launcher is given the signer name the product itself expects.
    ProgramLauncher launcher(*platform, *verifier, ExpectedSignerName());
    RecordingLog userLog(LogChannel::UD_SERVICE_LOG);
    // A separate folder, so the helper's cmdline.txt lands in the folder passed as the current
    // folder.
    const std::string folder = OwnFolder() + "\\zva_ops_launch_folder";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string output = folder + "\\cmdline.txt";
    // Both parameter strings begin with a space. The second also carries slashes and a colon that
    // must arrive unchanged.
    for (const std::string& parameters : {std::string(" C:"), std::string(" /USB_KEY_ARRVAL /USB_KEY_DRIVE:E")}) {
        SCOPED_TRACE(parameters);
        DeleteFileA(output.c_str());
        ASSERT_TRUE(launcher.RunApplicationAsUser(HelperPath(), parameters, folder));
        EXPECT_EQ(WaitForCommandLine(output), parameters) << "the program path is not put in front";
    }
    DeleteFileA(output.c_str());
    RemoveDirectoryA(folder.c_str());
    // With the folder gone, the missing program must make the user start fail.
    EXPECT_FALSE(launcher.RunApplicationAsUser(folder + "\\missing.exe", "", folder));
}

TEST(Win32Launch, SystemStartRefusesAnUnsignedProgram)
{
    auto platform = CreateWin32LaunchPlatform();
    auto verifier = CreateWin32TrustVerifier();
    ProgramLauncher launcher(*platform, *verifier, ExpectedSignerName());
    RecordingLog systemLog(LogChannel::PRJCONTROL_LOG);
    // The helper has no accepted signature, so the SYSTEM start stops at the signer check and logs
    // only start and end(0).
    EXPECT_FALSE(launcher.RunApplication(HelperPath(), " C:", OwnFolder()));
    EXPECT_EQ(systemLog.Lines(), (std::vector<std::string>{"CServiceModule::RunApplication(). 282. start",
                                                           "CServiceModule::RunApplication(). 348. end(0)"}));
}

TEST(Win32Launch, PrivilegesSnapshotAndConsoleSession)
{
    auto platform = CreateWin32LaunchPlatform();
    EXPECT_FALSE(platform->SetProcessPrivilege("SeNoSuchPrivilege"));
    // Both an unknown privilege name and a null name are refused.
    EXPECT_FALSE(platform->SetProcessPrivilege(nullptr));
    DWORD session = 99;
    EXPECT_EQ(platform->ActiveConsoleSession(session), LaunchPlatform::SessionLookup::Ok);
    const auto snapshot = platform->ProcessSnapshot();
    ASSERT_TRUE(snapshot.taken);
    // The test binary must be named zva_ops_tests.exe, because the snapshot entry is matched on
    // both id and executable name.
    const bool foundSelf = std::any_of(snapshot.entries.begin(), snapshot.entries.end(), [](const auto& entry) {
        return entry.id == GetCurrentProcessId() && entry.exeName == "zva_ops_tests.exe";
    });
    EXPECT_TRUE(foundSelf);
}

TEST(Win32Trust, UnsignedProgramFailsTheSignerCheck)
{
    auto verifier = CreateWin32TrustVerifier();
    const std::string own = OwnPath();
    const std::wstring wide(own.begin(), own.end());
    // Verification here has no locked handle, only the path.
    EXPECT_FALSE(verifier->VerifyEmbeddedSignature(wide, nullptr));
    // An unsigned file has no signer name.
    EXPECT_FALSE(verifier->SignerDisplayName(wide));
    CAuthenticodeInfo info(*verifier, ExpectedSignerName());
    EXPECT_FALSE(info.isAuthenticodeCheck(own));
}

TEST(Win32Mutex, ProbeSeesANamedMutexOnlyWhileItExists)
{
    auto probe = CreateWin32MutexProbe();
    const char* name = "Global\\ZvaOpsSeamTestMutex";
    // The probe must answer false before the mutex is created and again once the only handle is
    // closed.
    EXPECT_FALSE(probe->Exists(name));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    ASSERT_NE(mutex, nullptr);
    EXPECT_TRUE(probe->Exists(name));
    CloseHandle(mutex);
    EXPECT_FALSE(probe->Exists(name));
}

TEST(Win32Devices, DeviceWalksEndCleanlyWithoutTheMakersDevices)
{
    RecordingLog displayLog(LogChannel::DORV_SERVICE_LOG);
    RecordingLog touchLog(LogChannel::PRJCONTROL_LOG);
    auto devices = CreateWin32DeviceInstaller();
    auto mutexes = CreateWin32MutexProbe();
    CIndirectDisplayMgr display(*devices, *mutexes, true);
    // Preset to 7 so that -1 shows the method wrote both results.
    long found = 7;
    long changed = 7;
    vexautl::EnableIndirectDisplayAdapter(display, true, &found, &changed);
    // With none of the maker's adapters present, both counts come back as -1.
    EXPECT_EQ(found, -1);
    EXPECT_EQ(changed, -1);
    CZelvoTouchDevice touch(*devices);
    EXPECT_EQ(touch.CountZelvoTouchDevice(true), 0);

    if (auto net = devices->PresentDevicesOfClass("Net")) {
        DWORD index = 0;
        // Every present Net device must be visited and the walk must reach End. The 1000-index
        // bound stops a walk that never ends, and the EXPECT_LT then fails.
        while (net->SelectIndex(index) != DeviceSet::Select::End && index < 1000) {
            ++index;
        }
        EXPECT_LT(index, 1000u);
    }
}

// Wine's mount manager names the drives once its driver has started, which may be after the
// session's first programs run: the drive tests wait for drive C:'s entry, up to a minute.
::testing::AssertionResult MountManagerHasDriveC()
{
    // 60000 ms in 50 ms steps: up to 1200 checks.
    for (int waited = 0; waited < 60000; waited += 50) {
        // Null type and data pointers: only the value's presence as binary data is checked.
        if (RegGetValueA(HKEY_LOCAL_MACHINE, "SYSTEM\\MountedDevices", "\\DosDevices\\C:", RRF_RT_REG_BINARY, nullptr,
                         nullptr, nullptr) == ERROR_SUCCESS) {
            return ::testing::AssertionSuccess();
        }
        Sleep(50);
    }
    return ::testing::AssertionFailure() << "the mount manager named no drive C: within a minute";
}

TEST(Win32DeviceArrival, DrivesAndFoldersOfThePc)
{
    ASSERT_TRUE(MountManagerHasDriveC());
    auto system = CreateWin32DeviceArrivalSystem();
    const DWORD drives = system->LogicalDrives();
    // Bit index is the letter minus 'A', so C: is bit 2, mask 0x4.
    EXPECT_NE(drives & (1u << ('C' - 'A')), 0u) << "drives 0x" << std::hex << drives;
    EXPECT_EQ(system->DriveType("C:\\"), static_cast<UINT>(DRIVE_FIXED));
    EXPECT_TRUE(system->FolderExists("C:\\windows"));
    // A file at the path is not a folder.
    EXPECT_FALSE(system->FolderExists("C:\\windows\\notepad.exe")) << "a file is not a folder";
    EXPECT_FALSE(system->FolderExists("C:\\ZvaOpsNoSuchFolder"));
}

// The HID interfaces of this system that open and answer their attributes, listed here with
// the system's own calls: what the walk must visit, whatever the system presents (this Wine: two
// virtual devices of its own; a Windows PC: its keyboards, mice and touch screens).
std::vector<std::string> ReadableHidInterfaces()
{
    GUID hidClass = {};
    // Lists the present HID interfaces with the system's own SetupAPI and HID calls, for
    // comparison with the walk under test.
    HidD_GetHidGuid(&hidClass);
    std::vector<std::string> paths;
    HDEVINFO set = SetupDiGetClassDevsA(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        return paths;
    }
    SP_DEVICE_INTERFACE_DATA item = {};
    item.cbSize = sizeof(item);
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hidClass, index, &item); ++index) {
        union {
            SP_DEVICE_INTERFACE_DETAIL_DATA_A detail;
            char room[2048];
        } buffer = {};
        // cbSize must be the fixed structure's size, while the call is told the whole buffer's
        // size.
        buffer.detail.cbSize = sizeof(buffer.detail);
        if (!SetupDiGetDeviceInterfaceDetailA(set, &item, &buffer.detail, sizeof(buffer), nullptr, nullptr)) {
            continue;
        }
        // Opened for reading and writing, so only interfaces that allow both are listed.
        HANDLE device = CreateFileA(buffer.detail.DevicePath, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (device == INVALID_HANDLE_VALUE) {
            continue;
        }
        HIDD_ATTRIBUTES attributes = {};
        attributes.Size = sizeof(attributes);
        PHIDP_PREPARSED_DATA preparsed = nullptr;
        // Preparsed data is only requested after the attributes succeed. It is freed whenever it
        // was obtained, even if the interface is then not counted.
        const bool readable = HidD_GetAttributes(device, &attributes) && HidD_GetPreparsedData(device, &preparsed);
        if (preparsed != nullptr) {
            HidD_FreePreparsedData(preparsed);
        }
        CloseHandle(device);
        if (readable) {
            paths.emplace_back(buffer.detail.DevicePath);
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    // Sorted so the comparison ignores the order in which interfaces are found.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Counts the lines equal to one text without allocating, so it can listen while allocations fail.
class LineCounter : public CLogManager {
public:
    // m_previous is initialized last, matching declaration order, so the channel is taken over
    // only after the other fields are set.
    LineCounter(LogChannel channel, const char* text)
        : m_channel(channel), m_text(text), m_previous(SetLogChannel(channel, this))
    {
    }
    ~LineCounter() override { SetLogChannel(m_channel, m_previous); }
    LineCounter(const LineCounter&) = delete;
    LineCounter& operator=(const LineCounter&) = delete;

    void LogPrintf(const char* format, ...) override
    {
        // Formats into a stack buffer, so counting needs no heap. Lines longer than 511 characters
        // are cut and no longer match.
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        if (std::strcmp(line, m_text) == 0) {
            ++count;
        }
    }
    void LogPrintfW(const wchar_t*, ...) override {}
    void LogHexDump(const void*, size_t) override {}

    // Atomic so that log calls from other threads can count while the test reads.
    std::atomic<int> count{0};

private:
    LogChannel m_channel;
    const char* m_text;
    CLogManager* m_previous;
};

TEST(Win32DeviceArrival, HidWalkVisitsEveryReadableInterfaceOnceAndStopsWhenAsked)
{
    auto system = CreateWin32DeviceArrivalSystem();
    // Compared only while the system's devices stay the same around the walk: Wine's bus driver
    // may still be adding its own when the test starts.
    std::vector<std::string> expected;
    std::vector<std::string> paths;
    // Up to 20 tries, 100 ms apart, until the interface list is the same before and after the
    // walk. If it never settles, the last try's results are compared.
    for (int attempt = 0; attempt < 20; ++attempt) {
        expected = ReadableHidInterfaces();
        paths.clear();
        // Returning true asks the walk to go on.
        system->ForEachHidInterface([&paths](const std::string& path, uint16_t, uint16_t) {
            paths.push_back(path);
            return true;
        });
        if (ReadableHidInterfaces() == expected) {
            break;
        }
        Sleep(100);
    }
    if (expected.empty()) {
        GTEST_SKIP() << "no readable HID interface on this system";
    }
    std::sort(paths.begin(), paths.end());
    // Both lists are sorted, so each readable interface must be visited exactly once, in any
    // order.
    EXPECT_EQ(paths, expected);

    int visited = 0;
    system->ForEachHidInterface([&visited](const std::string&, uint16_t, uint16_t) {
        ++visited;
        // Returning false must end the walk after the first interface.
        return false;
    });
    EXPECT_EQ(visited, 1);
}

// An interface whose detail cannot be held in memory is skipped and logged; the walk, and the
// device check around it, go on.
TEST(Win32DeviceArrival, HidWalkSkipsAnInterfaceWhoseDetailCannotBeAllocated)
{
    const auto expected = ReadableHidInterfaces();
    if (expected.empty()) {
        GTEST_SKIP() << "no readable HID interface on this system";
    }
    auto system = CreateWin32DeviceArrivalSystem();
    LineCounter noMemory(LogChannel::DORV_SERVICE_LOG, "\t HID interface detail: memory exception error.");
    int visited = 0;
    {
        // Allocations are made to fail only inside this block, and normal allocation returns
        // before the checks below.
        FailingAllocation outOfMemory(1);
        EXPECT_NO_THROW(system->ForEachHidInterface([&visited](const std::string&, uint16_t, uint16_t) {
            ++visited;
            return true;
        }));
    }
    // No interface reaches the callback. The count uses EXPECT_GE because other interfaces, not
    // only readable ones, may also log the line.
    EXPECT_EQ(visited, 0);
    EXPECT_GE(noMemory.count, static_cast<int>(expected.size()));
}

// Values of HKLM\SYSTEM\MountedDevices, by name and as raw data.
std::vector<std::pair<std::string, std::vector<unsigned char>>> MountedDevicesValues()
{
    std::vector<std::pair<std::string, std::vector<unsigned char>>> values;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\MountedDevices", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return values;
    }
    // Stops at the first failed enumeration. Besides the list's end, a name over 512 bytes or data
    // over 1024 bytes ends the listing early.
    for (DWORD index = 0;; ++index) {
        char name[512];
        DWORD nameSize = sizeof(name);
        std::vector<unsigned char> data(1024);
        DWORD dataSize = static_cast<DWORD>(data.size());
        if (RegEnumValueA(key, index, name, &nameSize, nullptr, nullptr, data.data(), &dataSize) != ERROR_SUCCESS) {
            break;
        }
        // Trims the buffer to the bytes actually read.
        data.resize(dataSize);
        values.emplace_back(name, data);
    }
    RegCloseKey(key);
    return values;
}

// A drive letter's entry in the drive-to-volume map, removed again at the end.
class PlantedMountedDevice {
public:
    // The value's name is "\DosDevices\" followed by the letter and a colon.
    explicit PlantedMountedDevice(char letter) : m_name(std::string("\\DosDevices\\") + letter + ":") {}
    ~PlantedMountedDevice() { RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, "SYSTEM\\MountedDevices", m_name.c_str()); }
    bool Set(const std::vector<unsigned char>& data)
    {
        return RegSetKeyValueA(HKEY_LOCAL_MACHINE, "SYSTEM\\MountedDevices", m_name.c_str(), REG_BINARY, data.data(),
                               static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
    }

private:
    std::string m_name;
};

TEST(Win32DeviceArrival, DriveToVolumeMapNamesTheVolumeOfALetter)
{
    ASSERT_TRUE(MountManagerHasDriveC());
    auto system = CreateWin32DeviceArrivalSystem();
    // Wine maps C: to a volume: a "\??\Volume{...}" entry holds the same data as "\DosDevices\C:".
    const auto drive = system->MountedDeviceData('C');
    ASSERT_TRUE(drive.has_value());
    ASSERT_FALSE(drive->empty());
    const auto values = MountedDevicesValues();
    EXPECT_TRUE(std::any_of(values.begin(), values.end(), [&drive](const auto& value) {
        // rfind from position 0 tests that the name starts with the volume prefix.
        return value.first.rfind("\\??\\Volume{", 0) == 0 && value.second == *drive;
    }));
    // Q has no entry before one is planted, and no entry reads as nullopt.
    EXPECT_FALSE(system->MountedDeviceData('Q').has_value()) << "no drive Q";

    // A USB key's entry as Windows writes it: the volume's name in UTF-16, at most 256 bytes read.
    PlantedMountedDevice key('Q');
    const std::wstring volume = L"\\??\\STORAGE#RemovableMedia#7&1a2b3c&0&RM#{53f5630d-b6bf-11d0-94f2-00a0c91efb8b}";
    const auto* bytes = reinterpret_cast<const unsigned char*>(volume.data());
    // UTF-16 bytes of the name, without a terminator.
    const std::vector<unsigned char> name(bytes, bytes + volume.size() * sizeof(wchar_t));
    ASSERT_TRUE(key.Set(name));
    EXPECT_EQ(system->MountedDeviceData('Q'), name);
    // 256 bytes is the most that is read: it comes back whole, while 258 bytes gives no value at
    // all.
    ASSERT_TRUE(key.Set(std::vector<unsigned char>(256, 'a')));
    EXPECT_EQ(system->MountedDeviceData('Q'), std::vector<unsigned char>(256, 'a'));
    ASSERT_TRUE(key.Set(std::vector<unsigned char>(258, 'a')));
    EXPECT_FALSE(system->MountedDeviceData('Q').has_value()) << "longer than 256 bytes";
}

// The product's uninstall entry in one view of the registry, removed from both at the end.
class PlantedUninstallEntry {
public:
    ~PlantedUninstallEntry()
    {
        // Both views are cleared, whichever one a test used.
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kDorvUninstallKey, view, 0);
        }
    }
    bool Set(REGSAM view, const std::string& location)
    {
        HKEY key = nullptr;
        // The view flag joins the access mask to pick which registry view the key is made in.
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDorvUninstallKey, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                            nullptr) != ERROR_SUCCESS) {
            return false;
        }
        const bool set =
            RegSetValueExA(key, "InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                           static_cast<DWORD>(location.size() + 1)) == ERROR_SUCCESS;
        RegCloseKey(key);
        return set;
    }
};

TEST(Win32DeviceArrival, InstallLocationIsReadFromThe32BitView)
{
    auto system = CreateWin32DeviceArrivalSystem();
    // The product must not be installed on the test machine.
    ASSERT_FALSE(system->InstallLocation()) << "the product is not installed";
    PlantedUninstallEntry entry;
    ASSERT_TRUE(entry.Set(KEY_WOW64_64KEY, "C:\\Program Files\\Brinel Pluvane\\"));
    EXPECT_FALSE(system->InstallLocation()) << "the 64-bit view is not read";
    ASSERT_TRUE(entry.Set(KEY_WOW64_32KEY, "C:\\Program Files (x86)\\Brinel Pluvane\\"));
    EXPECT_EQ(system->InstallLocation(), "C:\\Program Files (x86)\\Brinel Pluvane\\");
}

TEST(Win32Operations, RealFacilitiesComposeAndAnswer)
{
    RecordingLog serviceLog(LogChannel::DORV_SERVICE_LOG);
    ServiceOperations operations;
    // A removal event with null arguments answers 0.
    EXPECT_EQ(operations.DeviceChecks().DeviceCheck(DBT_DEVICEREMOVECOMPLETE, nullptr, nullptr), 0u);
    auto tools = operations.CreateTools();
    EXPECT_EQ(vexautl::GetPnPIDFromGUID(*tools, "{00000000-0000-0000-0000-00000000ABCD}"), 0);
    EXPECT_EQ(vexautl::RefreshTcpip(*tools), 0);
    EXPECT_EQ(vexautl::SCIsServiceActiveWIN32(*tools, "ZvaOpsNoSuchService"), 0);
    // The stop flag is already set, so the watcher's Run returns 0 at once.
    std::atomic<unsigned char> stop{1};
    EXPECT_EQ(operations.CreateIddWatcher(stop).Run(), 0u);
    EXPECT_EQ(vexautl::EnumZelvoTouchDevice(operations.TouchDevice(), false), 0);
}

TEST(Win32Firewall, ProfileIsObtainedAndReadThroughTheFirewallObjects)
{
    CFirewallControl firewall(CreateWin32FirewallPolicy());
    // The profile must be obtained before the queries below.
    ASSERT_EQ(firewall.EnsureProfile(), S_OK);
    bool on = true;
    EXPECT_TRUE(SUCCEEDED(firewall.IsFirewallOn(on)));
    bool enabled = true;
    EXPECT_TRUE(SUCCEEDED(firewall.IsAppEnabled(L"C:\\ZvaOpsNoSuchApp.exe", enabled)));
    // An application path that does not exist is not enabled.
    EXPECT_FALSE(enabled);
}

// The methods hand IP Helper's answer through unchanged: the same call made here answers the
// same code, whatever this system's IP Helper says (Wine: not supported; Windows: no such
// interface). No adapter has the index, so nothing is ever added.
TEST(Win32IpHelper, AnswerIsTheIpHelpersErrorCode)
{
    // An index no adapter is expected to have, which the ASSERT below confirms before anything is
    // tried.
    constexpr DWORD kNoSuchInterface = 0x7FFFFFF0;
    constexpr ULONG kNoSuchContext = 0x7FFFFFF0;
    MIB_IFROW row = {};
    row.dwIndex = kNoSuchInterface;
    ASSERT_NE(GetIfEntry(&row), static_cast<DWORD>(NO_ERROR)) << "an adapter has the index";

    ULONG context = 0;
    ULONG instance = 0;
    // The same arguments that are given to AddIPAddressSV, so their answers can be compared.
    const DWORD added = AddIPAddress(0x0A0A0A0A, 0x00FFFFFF, kNoSuchInterface, &context, &instance);
    ASSERT_NE(added, static_cast<DWORD>(NO_ERROR));
    unsigned long ourContext = 0;
    unsigned long ourInstance = 0;
    EXPECT_EQ(
        vexautl::AddIPAddressSV(0x0A0A0A0A, 0x00FFFFFF, static_cast<long>(kNoSuchInterface), &ourContext, &ourInstance),
        static_cast<long>(added));

    // A context never returned by an add, so nothing real is deleted.
    const DWORD deleted = DeleteIPAddress(kNoSuchContext);
    ASSERT_NE(deleted, static_cast<DWORD>(NO_ERROR));
    EXPECT_EQ(vexautl::DeleteIPAddressSV(kNoSuchContext), static_cast<long>(deleted));
}

} // namespace
