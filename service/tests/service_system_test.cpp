// The service executable itself under the real registry, service control manager and COM.
#include "byte_argument.h"
#include "dispatch_call.h"
#include "log_manager_win.h"
#include "zva_vexautl_ensv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dispatch::Invoke;
using dispatch::Long;
using dispatch::Reference;

// Registry paths under HKEY_CLASSES_ROOT for the server's class, AppID, type library and
// interface; the registration test checks that each is written and then removed.
constexpr wchar_t kClassKey[] = L"CLSID\\{E07C29A7-3536-4A8B-B44A-39DAF8BA569D}";
constexpr wchar_t kAppIdKey[] = L"AppID\\{096DABB6-E338-410D-A881-BE69A56F73B2}";
constexpr wchar_t kTypeLibKey[] = L"TypeLib\\{24E83152-85D0-44E5-B19A-B36D3893C060}";
constexpr wchar_t kInterfaceKey[] = L"Interface\\{33968C54-1B06-4780-A753-C859690950E4}";
// A per-user path, appended to a key under HKEY_USERS, where the service test plants a value that
// unregistration must delete.
constexpr wchar_t kLiveSlideshow[] = L"\\Software\\Microsoft\\Windows Live\\Photo Gallery\\Slideshow";

// Builds the program path from this test executable's own folder, keeping everything up to and
// including the last backslash, so the service program must sit beside the tests.
std::wstring ServiceProgram()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring program(path);
    return program.substr(0, program.find_last_of(L'\\') + 1) + L"ZVA_VEXAUTL_ENSV.exe";
}

// Runs the service program with one keyword and returns its exit code, so 0 means it ended
// successfully. If the process cannot be started, the Win32 error from CreateProcessW comes back
// in the same value. If the process is still running after 60000 ms, GetExitCodeProcess reports
// STILL_ACTIVE.
DWORD RunService(const wchar_t* keyword)
{
    // The program path is quoted so that a folder with spaces stays one argument.
    std::wstring commandLine = L"\"" + ServiceProgram() + L"\" " + keyword;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into its command-line buffer, which is why the data of a writable
    // string is passed.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return GetLastError();
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// True when the key can be opened for reading; the handle is closed at once, so only the key's
// existence is tested.
bool KeyExists(HKEY root, const std::wstring& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The text of a value, or "<missing>".
std::wstring Text(const std::wstring& path, const wchar_t* name = nullptr)
{
    // RegGetValueW takes the buffer size in bytes, so sizeof gives 2048 for 1024 wide characters.
    // A value that is absent, is not REG_SZ or is too long yields <missing>.
    wchar_t data[1024];
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return data;
}

// The service's current state, or 0 when it does not exist.
DWORD ServiceState()
{
    // Each query opens fresh handles. A failed OpenServiceW, as when no service is installed,
    // leaves 0, which no real state uses because SERVICE_STOPPED is 1.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = OpenServiceW(manager, L"ZVA_VEXAUTL_ENSV", SERVICE_QUERY_STATUS);
    DWORD state = 0;
    SERVICE_STATUS status{};
    if (service != nullptr && QueryServiceStatus(service, &status))
        state = status.dwCurrentState;
    if (service != nullptr)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return state;
}

// The process that runs the service, or 0.
DWORD ServiceProcessId()
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = OpenServiceW(manager, L"ZVA_VEXAUTL_ENSV", SERVICE_QUERY_STATUS);
    SERVICE_STATUS_PROCESS status{};
    DWORD size = 0;
    DWORD id = 0;
    // SC_STATUS_PROCESS_INFO fills a SERVICE_STATUS_PROCESS; its process id lets the service test
    // tell a replaced service from the first one.
    if (service != nullptr &&
        QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status, &size))
        id = status.dwProcessId;
    if (service != nullptr)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return id;
}

// Polls the service state every 100 ms for at most 300 tries, about 30 seconds; a wanted value of
// 0 waits until the service has been deleted.
bool WaitForState(DWORD wanted)
{
    for (int i = 0; i < 300; ++i) {
        if (ServiceState() == wanted)
            return true;
        Sleep(100);
    }
    return false;
}

// Asks the service control manager to stop the service without waiting, so callers follow it with
// WaitForState(SERVICE_STOPPED).
void StopService()
{
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = OpenServiceW(manager, L"ZVA_VEXAUTL_ENSV", SERVICE_STOP);
    SERVICE_STATUS status{};
    ControlService(service, SERVICE_CONTROL_STOP, &status);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
}

// Returns the first subkey of HKEY_USERS whose name starts with S-1-5-21-, or an empty string once
// enumeration stops.
std::wstring FirstUserKey()
{
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // RegEnumKeyExW overwrites length with the name's length, so it is reset to the buffer
        // size before every index.
        DWORD length = 256;
        if (RegEnumKeyExW(HKEY_USERS, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return {};
        if (std::wstring(name).rfind(L"S-1-5-21-", 0) == 0)
            return name;
    }
}

// Every test starts and ends with the program unregistered, under a COM apartment opened for the
// test thread.
class ServiceSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Clears registration left by an earlier run, so each test begins without the program's
        // keys or service.
        RunService(L"-UnregServer");
    }
    void TearDown() override
    {
        // Unregistering also removes the service, and WaitForState(0) holds until it no longer
        // exists, so the next test cannot find it.
        RunService(L"-UnregServer");
        WaitForState(0);
        CoUninitialize();
    }

    // Calls every method by DISPID the way an outside client does. Nothing names a real
    // adapter, service, device or program, so nothing on the machine changes.
    static void CallEveryMethod()
    {
        // CLSCTX_LOCAL_SERVER makes COM start or reach the registered program out of process, so
        // each call crosses a process boundary.
        IDispatch* object = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_VEXAUTL_ENSVA, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&object)),
                  S_OK);
        ByteArgument text("ZvaNoSuchThing");
        ByteArgument guid("{00000000-1111-2222-3333-444444444444}");
        ByteArgument backupKey("SOFTWARE\\ZvaNoSuchKey");
        ByteArgument folder("C:\\ZvaNoSuchFolder\\");
        ByteArgument wide = ByteArgument::Wide(L"C:\\ZvaNoSuchFolder\\viewer.exe");
        // Out parameters start at 77 so that the checks after the loop can tell whether the server
        // wrote them.
        LONG byReference = 77;
        LONG found = 77;
        LONG changed = 77;
        ULONG context = 0;
        ULONG instance = 0;
        // A result of kAny leaves the method's returned value unchecked; 0 marks the calls that
        // must answer 0 when no adapter is selected and no named thing exists.
        constexpr LONG kAny = 0x7fffffff;
        const struct {
            DISPID id;
            std::vector<VARIANT> args;
            LONG result;
        } calls[] = {
            {1, {}, kAny},
            {2, {Reference(text.get())}, kAny},
            {3, {Long(1), Reference(text.get()), Long(4)}, kAny},
            {4, {Long(1), Reference(text.get()), Long(4), dispatch::LongReference(&byReference)}, kAny},
            {5, {}, kAny},
            // No adapter is selected.
            {6, {Long(0x0100A8C0), Long(0x00FFFFFF), Long(0)}, 0},
            {7, {}, 0},
            {8, {Reference(guid.get())}, 0},
            {9, {Reference(text.get()), Long(0)}, 0},
            {10, {Reference(text.get()), Long(0)}, 0},
            {11, {Reference(text.get())}, 0},
            {12, {Reference(text.get())}, 0},
            {13, {Reference(guid.get())}, kAny},
            {14, {Reference(guid.get())}, kAny},
            {15, {Reference(guid.get())}, kAny},
            {16, {Long(1)}, kAny},
            {17, {Reference(wide.get()), Reference(wide.get()), Long(0)}, kAny},
            {18, {Reference(wide.get()), Long(1)}, kAny},
            {19, {Long(0)}, kAny},
            {20, {}, kAny},
            {21, {Reference(text.get())}, kAny},
            {22, {}, kAny},
            {23, {Reference(text.get()), Long(4)}, kAny},
            {24, {}, kAny},
            {25, {}, kAny},
            {26,
             {Long(0x0A0A0A0A), Long(0x00FFFFFF), Long(99999), dispatch::ULongReference(&context),
              dispatch::ULongReference(&instance)},
             kAny},
            {27, {Long(12345)}, kAny},
            {28, {Reference(folder.get()), Reference(text.get())}, kAny},
            {29, {dispatch::Bool(false), dispatch::LongReference(&byReference)}, kAny},
            {30, {dispatch::Bool(true), dispatch::LongReference(&found), dispatch::LongReference(&changed)}, kAny},
            {31, {Reference(backupKey.get())}, 0},
            {32, {Reference(backupKey.get())}, 0},
        };
        // Each call must succeed at the dispatch level: a method's S_FALSE arrives as S_OK from
        // Invoke, as DISPID 1 here shows next to the direct OpenDevice call below.
        for (const auto& call : calls) {
            VARIANT result;
            SCODE scode = 0;
            const HRESULT hr = Invoke(object, call.id, call.args, &result, &scode);
            // The firewall methods answer with their operation's result, which Wine may refuse.
            if (call.id >= 16 && call.id <= 19 && hr == DISP_E_EXCEPTION) {
                // A refused firewall call must still carry a failing code in its exception, and
                // its result is not read.
                EXPECT_TRUE(FAILED(scode)) << call.id;
                continue;
            }
            EXPECT_EQ(hr, S_OK) << call.id;
            if (call.result != kAny) {
                EXPECT_EQ(V_I4(&result), call.result) << call.id;
            }
        }
        // Of the calls sharing byReference, DISPID 29 runs last, so its 0 is the value checked;
        // found and changed come from DISPID 30.
        EXPECT_EQ(byReference, 0) << "no touch device";
        EXPECT_EQ(found, -1) << "no display adapter";
        EXPECT_EQ(changed, -1);

        // A 300-byte service name must make the whole call fail: Invoke reports DISP_E_EXCEPTION,
        // and the exception carries E_INVALIDARG.
        ByteArgument tooLong(std::string(300, 's'));
        VARIANT result;
        SCODE scode = 0;
        EXPECT_EQ(Invoke(object, 9, {Reference(tooLong.get()), Long(0)}, &result, &scode), DISP_E_EXCEPTION);
        EXPECT_EQ(scode, E_INVALIDARG);

        // Through the interface itself, S_FALSE reaches the client as it is.
        IVEXAUTL_ENSVA* direct = nullptr;
        ASSERT_EQ(object->QueryInterface(IID_IVEXAUTL_ENSVA, reinterpret_cast<void**>(&direct)), S_OK);
        LONG out = 77;
        EXPECT_EQ(direct->OpenDevice(&out), S_FALSE);
        EXPECT_EQ(direct->LaunchNetworkProjectionInteractive(folder.get(), text.get(), &out), S_FALSE);
        EXPECT_EQ(direct->RefreshTcpip(&out), S_OK);
        EXPECT_EQ(out, 0);
        direct->Release();

        object->Release();
    }
};

TEST_F(ServiceSystemTest, RegistrationWritesAndUnregistrationRemovesTheEntries)
{
    // Registration alone writes the COM keys for a local server. The AppID has no LocalService
    // value and no service is created, as a ServiceState() of 0 shows.
    ASSERT_EQ(RunService(L"-RegServer"), 0u);
    EXPECT_EQ(Text(kAppIdKey), L"ZVA_VEXAUTL_ENSV");
    EXPECT_EQ(Text(kAppIdKey, L"LocalService"), L"<missing>");
    EXPECT_EQ(Text(L"AppID\\ZVA_VEXAUTL_ENSV.EXE", L"AppID"), L"{096DABB6-E338-410D-A881-BE69A56F73B2}");
    EXPECT_EQ(Text(L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA\\CurVer"), L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA.1");
    EXPECT_EQ(Text(L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA.1\\CLSID"), L"{E07C29A7-3536-4A8B-B44A-39DAF8BA569D}");
    EXPECT_EQ(Text(kClassKey, L"AppID"), L"{096DABB6-E338-410D-A881-BE69A56F73B2}");
    // LocalServer32 holds the quoted program path, while the type library's win64 entry holds it
    // unquoted.
    EXPECT_EQ(Text(std::wstring(kClassKey) + L"\\LocalServer32"), L"\"" + ServiceProgram() + L"\"");
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, std::wstring(kClassKey) + L"\\Programmable"));
    EXPECT_EQ(Text(std::wstring(kTypeLibKey) + L"\\1.0\\0\\win64"), ServiceProgram());
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kInterfaceKey));
    EXPECT_EQ(ServiceState(), 0u);

    // The slash form in lower case is accepted just like -UnregServer.
    ASSERT_EQ(RunService(L"/unregserver"), 0u);
    for (const std::wstring& gone :
         {std::wstring(kAppIdKey), std::wstring(L"AppID\\ZVA_VEXAUTL_ENSV.EXE"),
          std::wstring(L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA"), std::wstring(L"ZVA_VEXAUTL_ENSV.VEXAUTL_ENSVA.1"),
          std::wstring(kClassKey), std::wstring(kTypeLibKey), std::wstring(kInterfaceKey)})
        EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, gone)) << std::string(gone.begin(), gone.end());
    // Shared parent keys and a key outside the program's own must survive, so unregistration
    // deletes only its own subtrees.
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"AppID"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"Interface\\{00020400-0000-0000-C000-000000000046}"));
}

TEST_F(ServiceSystemTest, WithoutRegistrationTheProgramEndsAtOnce)
{
    // SetUp left the program unregistered, so when started with no keyword it must exit at once
    // with ERROR_FILE_NOT_FOUND, well inside RunService's 60-second wait.
    EXPECT_EQ(RunService(L""), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ServiceSystemTest, PlainComServerAnswersAClient)
{
    ASSERT_EQ(RunService(L"-RegServer"), 0u);
    // With the keys in place, CoCreateInstance launches the program as an ordinary COM server.
    CallEveryMethod();
}

TEST_F(ServiceSystemTest, RunsAsAServiceAndIsRemovedWithTheUsersScore)
{
    // A value planted under the first user's hive gives unregistration something to remove; the
    // test needs at least one such hive.
    const std::wstring user = FirstUserKey();
    ASSERT_FALSE(user.empty());
    const DWORD score = 137;
    RegSetKeyValueW(HKEY_USERS, (user + kLiveSlideshow).c_str(), L"WinSATScore", REG_DWORD, &score, sizeof score);

    // Another program switches the service's channel on and reads what the service writes.
    CLogManagerWin channel(L"Global\\ZELVO_RQD300_DORV_SERVICE_LOG");
    // Enabling the channel before the service starts and then draining it leaves only the records
    // the service writes from now on.
    channel.SetEnabled(true);
    const char* record = nullptr;
    while (channel.ReadNextRecord(&record)) {
    }

    // -Service registers the program as a service that then reaches SERVICE_RUNNING; the AppID
    // names it in LocalService and records -Service as its parameters.
    ASSERT_EQ(RunService(L"-Service"), 0u);
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
    EXPECT_EQ(Text(kAppIdKey, L"LocalService"), L"ZVA_VEXAUTL_ENSV");
    EXPECT_EQ(Text(kAppIdKey, L"ServiceParameters"), L"-Service");

    bool started = false;
    // Polls the channel up to 50 times, 100 ms apart, for the record that ServiceMain writes about
    // RegisterDeviceNotification.
    for (int i = 0; i < 50 && !started; ++i) {
        while (channel.ReadNextRecord(&record))
            started = started || strstr(record, "CServiceModule::ServiceMain() RegisterDeviceNotification") != nullptr;
        Sleep(100);
    }
    EXPECT_TRUE(started);

    // The same method calls now reach the service process instead of a plain COM server.
    CallEveryMethod();

    // Registering again replaces the running service with a new one, once the old one is gone.
    const DWORD firstProcess = ServiceProcessId();
    ASSERT_NE(firstProcess, 0u);
    ASSERT_EQ(RunService(L"/Service"), 0u);
    EXPECT_TRUE(WaitForState(SERVICE_RUNNING));
    // A different process id shows that the old service process ended and a new one started.
    EXPECT_NE(ServiceProcessId(), firstProcess);

    StopService();
    EXPECT_TRUE(WaitForState(SERVICE_STOPPED));

    // Unregistering the stopped service deletes it along with the planted WinSATScore value, so
    // RegGetValueW must fail.
    ASSERT_EQ(RunService(L"-UnregServer"), 0u);
    EXPECT_TRUE(WaitForState(0));
    DWORD left = 0;
    DWORD size = sizeof left;
    EXPECT_NE(RegGetValueW(HKEY_USERS, (user + kLiveSlideshow).c_str(), L"WinSATScore", RRF_RT_REG_DWORD, nullptr,
                           &left, &size),
              ERROR_SUCCESS);
    channel.SetEnabled(false);
}

} // namespace
