// The built KRV_DrvInstCommon.exe, run under Wine as a process of its own, with the test
// INF beside it. Wine presents itself as the system version that the prefix names for an
// executable, so each copy of the program is given the version it should see.
#include <windows.h>

#include <setupapi.h>

#include "version_resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Ids = std::vector<std::wstring>;

// The class of zt_test_device.inf.
constexpr GUID kTestClass = {0x6f1b2c3d, 0x4e5f, 0x4a6b, {0x8c, 0x7d, 0x9e, 0x0f, 0x1a, 0x2b, 0x3c, 0x4d}};
// Only the first program is built; the other two are copies made in SetUpTestSuite, each under its
// own file name, because Wine's version setting is keyed by executable name.
constexpr wchar_t kProgram[] = L"KRV_DrvInstCommon.exe";
constexpr wchar_t kProgramOn81[] = L"KRV_DrvInstCommon_win81.exe";
constexpr wchar_t kProgramOn7[] = L"KRV_DrvInstCommon_win7.exe";
// -2 is outside the program's own answers of 0, 1 and -1, so it marks a process that couldn't
// start or didn't finish in time.
constexpr int kNoExitCode = -2;

std::wstring Beside(const std::wstring& name)
{
    wchar_t path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // Keeps the running test executable's folder up to and including the last backslash. If there
    // is no backslash, npos + 1 wraps to 0 and only the name is returned.
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

void SetWineVersion(const wchar_t* program, const wchar_t* version)
{
    const std::wstring key = std::wstring(L"Software\\Wine\\AppDefaults\\") + program;
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    // The byte count includes the terminating null of the version string.
    RegSetValueExW(handle, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                   static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}

int RunProgram(const wchar_t* program, const std::wstring& arguments)
{
    // The program path is quoted so that a space in the folder keeps it one argument; the
    // arguments are appended as given. A writable buffer is passed because CreateProcessW may
    // change the command line.
    std::wstring line = L"\"" + Beside(program) + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return kNoExitCode;
    int code = kNoExitCode;
    // Waits up to 60 seconds; after a timeout, kNoExitCode is returned.
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        // An exit code of -1 arrives as 0xFFFFFFFF and turns back into -1 through the cast.
        code = static_cast<int>(exitCode);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

struct TestDevice {
    Ids hardwareIds;
    std::wstring driver;
};

std::wstring StringProperty(HDEVINFO list, SP_DEVINFO_DATA& device, DWORD property)
{
    wchar_t buffer[1024]{};
    // The size passed leaves the last two characters zero, so the result stays terminated even if
    // the property fills the buffer. A failed read gives an empty string.
    if (!SetupDiGetDeviceRegistryPropertyW(list, &device, property, nullptr, reinterpret_cast<BYTE*>(buffer),
                                           sizeof(buffer) - 2 * sizeof(wchar_t), nullptr))
        return {};
    return buffer;
}

// Every device of the test class, registered or present; with remove, they are removed.
std::vector<TestDevice> TestDevices(bool remove = false)
{
    std::vector<TestDevice> devices;
    // Flags of 0 list every registered device of the class, present or not.
    HDEVINFO list = SetupDiGetClassDevsW(&kTestClass, nullptr, nullptr, 0);
    if (list == INVALID_HANDLE_VALUE)
        return devices;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    // Walks indices until enumeration fails past the last one. In remove mode, each device is
    // removed as it is reached.
    for (DWORD index = 0; SetupDiEnumDeviceInfo(list, index, &device); ++index) {
        if (remove) {
            SetupDiRemoveDevice(list, &device);
            continue;
        }
        wchar_t ids[1024]{};
        TestDevice found;
        if (SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_HARDWAREID, nullptr, reinterpret_cast<BYTE*>(ids),
                                              sizeof(ids) - 2 * sizeof(wchar_t), nullptr)) {
            // Reads the multi-string until its empty entry; the two spare zero characters make
            // sure one is there.
            for (const wchar_t* id = ids; *id; id += wcslen(id) + 1)
                found.hardwareIds.emplace_back(id);
        }
        // The driver property is empty when no driver is installed on the device.
        found.driver = StringProperty(list, device, SPDRP_DRIVER);
        devices.push_back(found);
    }
    SetupDiDestroyDeviceInfoList(list);
    return devices;
}

std::wstring Inf()
{
    return L"\"" + Beside(L"zt_test_device.inf") + L"\"";
}

class InstallerProgramTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SetWineVersion(kProgram, L"win10");
        SetWineVersion(kProgramOn81, L"win81");
        SetWineVersion(kProgramOn7, L"win7");
        // The copies are overwritten if they already exist, so each suite run uses the current
        // build.
        for (const wchar_t* copy : {kProgramOn81, kProgramOn7})
            CopyFileW(Beside(kProgram).c_str(), Beside(copy).c_str(), FALSE);
    }

    // Every device of the test class is removed before and after each test, so counts start from
    // zero and no test leaves devices behind.
    void SetUp() override { TestDevices(true); }
    void TearDown() override { TestDevices(true); }
};

TEST_F(InstallerProgramTest, ExitCodesOfTheCommandLine)
{
    // Each case gives an expected exit code for a command line that should leave no device of the
    // test class.
    const struct {
        std::wstring arguments;
        int code;
    } cases[] = {
        {L"", 0},
        {L"-install", 0},
        {L"-uninstall", 0},
        {L"-remove " + Inf() + L" ZT_TEST\\ZtDeviceA", 0},
        {L"-install " + Inf(), -1},
        {L"-install missing.inf ZT_TEST\\ZtDeviceA", -1},
        {L"-install " + Inf() + L" " + std::wstring(256, L'H'), -1},
        {L"-uninstall =NoSuchZtClass *", 0},
        {L"-uninstall ZT_NOTHING\\*", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunProgram(kProgram, c.arguments), c.code) << testing::PrintToString(c.arguments);
    }
    EXPECT_TRUE(TestDevices().empty());
}

// The copies that see win81 and win7 answer 0 even for a complete install line and create nothing.
TEST_F(InstallerProgramTest, BelowWindows81NothingIsDone)
{
    for (const wchar_t* program : {kProgramOn81, kProgramOn7}) {
        EXPECT_EQ(RunProgram(program, L"-install " + Inf()), 0);
        EXPECT_EQ(RunProgram(program, L"-install " + Inf() + L" ZT_TEST\\ZtDeviceA"), 0);
    }
    EXPECT_TRUE(TestDevices().empty());
}

TEST_F(InstallerProgramTest, InstallCreatesOneRootDeviceWithTheDriver)
{
    // The command word in upper case is accepted, and the created device gets the INF's driver.
    EXPECT_EQ(RunProgram(kProgram, L"-INSTALL " + Inf() + L" ZT_TEST\\ZtDeviceA"), 0);
    auto devices = TestDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].hardwareIds, Ids{L"ZT_TEST\\ZtDeviceA"});
    EXPECT_FALSE(devices[0].driver.empty()) << "the INF's driver is installed on it";

    // Present now: only its driver is updated.
    EXPECT_EQ(RunProgram(kProgram, L"-install " + Inf() + L" ZT_TEST\\ZtDeviceA"), 0);
    // The second run finds the present device, so the count stays at one.
    EXPECT_EQ(TestDevices().size(), 1u);

    // Hardware ids are compared with their letter case: another device is created.
    EXPECT_EQ(RunProgram(kProgram, L"-install " + Inf() + L" zt_test\\ztdevicea"), 0);
    devices = TestDevices();
    ASSERT_EQ(devices.size(), 2u);
    // The new device carries the hardware id exactly as it was typed.
    EXPECT_EQ(devices[1].hardwareIds, Ids{L"zt_test\\ztdevicea"});
}

// Reads the built program's version resource and manifest as data.
TEST(InstallerProgramResourcesTest, VersionBlockAndManifest)
{
    using namespace versionresource;
    auto block = versionBlock(Beside(kProgram));
    ASSERT_FALSE(block.empty());
    expectVersionStrings(block, L"040904b0",
                         {
                             {L"FileVersion", L"2.4.0.0"},
                             {L"ProductVersion", L"2.4.0.0"},
                             {L"CompanyName", L"MARUN ZELVO CORPORATION"},
                             {L"ProductName", L"Zelvo Vexalon"},
                             {L"FileDescription", L"Zelvo Vexalon Ver.2.40"},
                             {L"InternalName", L"Brinel Pluvane"},
                             {L"OriginalFilename", L"KRV_DrvInstCommon.exe"},
                         });
    const VS_FIXEDFILEINFO* fixed = fixedVersion(block);
    ASSERT_NE(fixed, nullptr);
    // The high part of the file version holds major 2 and minor 4, and the low part is zero, which
    // matches the string 2.4.0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(4, 2)));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);

    // Loading as a data file maps the resources without running any of the program's code; the
    // manifest is copied out before the module is freed.
    HMODULE image = LoadLibraryExW(Beside(kProgram).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr);
    const std::string manifest = manifestOf(image);
    FreeLibrary(image);
    // The asInvoker level means the program runs with the caller's rights and doesn't ask for
    // elevation.
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    // Each of these identifiers must appear in the manifest.
    for (const char* system : {"8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                               "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
                               "e2011457-1546-43c5-a5fe-008deee3d3f0"})
        EXPECT_NE(manifest.find(system), std::string::npos) << system;
}

} // namespace
