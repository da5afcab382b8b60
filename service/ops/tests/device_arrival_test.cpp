#include "arrival/device_arrival.h"
#include "arrival/wombel_dongle_device_access_info.h"

#include "failing_allocation.h"
#include "fake_launch.h"
#include "recording_log.h"
#include "util.h"

#include <dbt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace device_arrival_test {

// Passed both to the checks and to the trust entries; the "other signer" case shows that the
// signer text must match for a program to start.
constexpr const char* kSigner = "MARUN ZELVO CORPORATION";

// Drives, folders and devices of a scripted PC.
class FakeSystem : public DeviceArrivalSystem {
public:
    // A drive's type, its mounted-device name (absent means no mount data) and its storage
    // identity.
    struct Drive {
        UINT type = DRIVE_FIXED;
        std::optional<std::wstring> mountedAs;
        std::optional<StorageIdentity> storage;
    };
    std::map<char, Drive> drives;
    // FolderExists is an exact string match, so a folder must be spelled the way CUtil builds it.
    std::set<std::string> folders;
    // nullopt stands for a PC without the product installed.
    std::optional<std::string> installLocation = std::string("C:\\Program Files (x86)\\Brinel Pluvane");
    struct Hid {
        std::string path;
        uint16_t vendorId;
        uint16_t productId;
    };
    std::vector<Hid> hids;

    // A removable drive that holds the product folder is what makes a drive a USB key here; the
    // cases at 892 remove one part at a time.
    void AddUsbKey(char letter, const std::wstring& volume)
    {
        drives[letter] = {DRIVE_REMOVABLE, volume, std::nullopt};
        const char base[] = {letter, ':', '\0'};
        folders.insert(CUtil::GetProductAppPath(base));
    }

    // Bit 0 is A. For example, drives E and F give bits 4 and 5, which is 0x30.
    DWORD LogicalDrives() override
    {
        DWORD mask = 0;
        for (const auto& [letter, drive] : drives) {
            mask |= 1u << (letter - 'A');
        }
        return mask;
    }
    UINT DriveType(const std::string& root) override
    {
        const auto it = drives.find(root[0]);
        return root.size() == 3 && root.substr(1) == ":\\" && it != drives.end() ? it->second.type : DRIVE_NO_ROOT_DIR;
    }
    bool FolderExists(const std::string& path) override { return folders.count(path) != 0; }
    // Returns the UTF-16 bytes of the name without a terminator, two bytes per character on
    // Windows.
    std::optional<std::vector<unsigned char>> MountedDeviceData(char letter) override
    {
        const auto it = drives.find(letter);
        if (it == drives.end() || !it->second.mountedAs) {
            return std::nullopt;
        }
        const auto& text = *it->second.mountedAs;
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        return std::vector<unsigned char>(bytes, bytes + text.size() * sizeof(wchar_t));
    }
    std::optional<std::string> InstallLocation() override { return installLocation; }
    std::optional<StorageIdentity> Storage(char letter) override
    {
        const auto it = drives.find(letter);
        return it != drives.end() ? it->second.storage : std::nullopt;
    }
    // A visitor that returns false ends the walk early.
    void ForEachHidInterface(const HidVisitor& visit) override
    {
        for (const auto& hid : hids) {
            if (!visit(hid.path, hid.vendorId, hid.productId)) {
                return;
            }
        }
    }
};

// Records only RunApplicationAsUser calls. RunApplication returns FALSE and records nothing, so
// runs lists only the as-user starts.
class RecordingStarter : public ApplicationStarter {
public:
    std::vector<std::vector<std::string>> runs;
    BOOL answer = TRUE;
    BOOL RunApplication(const std::string&, const std::string&, const std::string&) override { return FALSE; }
    BOOL RunApplicationAsUser(const std::string& program, const std::string& parameters,
                              const std::string& folder) override
    {
        runs.push_back({program, parameters, folder});
        return answer;
    }
};

// A device-interface event record as the control handler gets it.
std::vector<unsigned char> InterfaceEvent(const std::wstring& name)
{
    const size_t offset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    std::vector<unsigned char> record(offset + (name.size() + 1) * sizeof(wchar_t), 0);
    auto* header = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(record.data());
    header->dbcc_size = static_cast<DWORD>(record.size());
    header->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    std::memcpy(record.data() + offset, name.c_str(), name.size() * sizeof(wchar_t));
    return record;
}

const std::wstring kKeyVolumeE = L"\\??\\STORAGE#RemovableMedia#7&1a2b3c&0&RM#{53f5630d-b6bf-11d0-94f2-00a0c91efb8b}";
const std::wstring kKeyVolumeF = L"\\??\\STORAGE#RemovableMedia#7&9f8e7d&0&RM#{53f5630d-b6bf-11d0-94f2-00a0c91efb8b}";
// The interface name of the arriving volume carries the volume's name with "\\?\".
const std::wstring kArrivalE = L"\\\\?\\STORAGE#RemovableMedia#7&1a2b3c&0&RM#{53f5630d-b6bf-11d0-94f2-00a0c91efb8b}";
const std::wstring kArrivalF = L"\\\\?\\STORAGE#RemovableMedia#7&9f8e7d&0&RM#{53f5630d-b6bf-11d0-94f2-00a0c91efb8b}";

class DeviceArrivalTest : public testing::Test {
public:
    DWORD Arrive(const std::wstring& name)
    {
        const auto event = InterfaceEvent(name);
        return checks.DeviceCheck(DBT_DEVICEARRIVAL, event.data(), nullptr);
    }

    FakeSystem system;
    RecordingStarter starter;
    FakeTrustVerifier trust;
    // Declared after system, starter and trust, so those members exist before the checks take
    // references to them.
    DeviceArrivalChecks checks{system, starter, trust, kSigner};
    // Collects the lines written to DORV_SERVICE_LOG during the test.
    RecordingLog log{LogChannel::DORV_SERVICE_LOG};
};

// Drive C is fixed, so only E counts as a key. The companion program gets " E:", and the main
// program gets the arrival flags; both start in the install folder with its trailing backslash.
TEST_F(DeviceArrivalTest, OneUsbKeyStartsCompanionThenMainProgramInTheInstallFolder)
{
    system.drives['C'] = {DRIVE_FIXED, L"\\??\\Volume{c}", std::nullopt};
    system.AddUsbKey('E', kKeyVolumeE);
    EXPECT_EQ(Arrive(kArrivalE), 0u);

    const std::string folder = "C:\\Program Files (x86)\\Brinel Pluvane\\";
    EXPECT_EQ(starter.runs, (std::vector<std::vector<std::string>>{
                                {folder + "KRV_DORVAD.exe", " E:", folder},
                                {folder + "KRV_DORV.exe", " /USB_KEY_ARRVAL /USB_KEY_DRIVE:E", folder}}));
    const auto lines = log.Lines();
    EXPECT_EQ(lines.front(), "DeviceCheck start");
    // 0x10 is bit 4, which is E alone, so the mask counts key drives only.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\t Drive BitsCount[0x10]Num[1]"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "\t\t Reg[\\\\?\\STORAGE#RemovableMedia#7&1a2b3c&0&RM#{53f5630d-b6bf-11d0-94f2-00a0c91efb8b}]"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\t\t Drive Hit\r\n"), lines.end());
    EXPECT_EQ(lines.back(), "DeviceCheck end");
}

// With keys E and F present, only the companion for the arriving drive F starts. E's volume does
// not match F's name, so NoHit is logged for it.
TEST_F(DeviceArrivalTest, SecondKeyStartsOnlyTheCompanionForTheNewDrive)
{
    system.AddUsbKey('E', kKeyVolumeE);
    system.AddUsbKey('F', kKeyVolumeF);
    Arrive(kArrivalF);
    ASSERT_EQ(starter.runs.size(), 1u);
    EXPECT_EQ(starter.runs[0][1], " F:");
    const auto lines = log.Lines();
    EXPECT_EQ(lines[lines.size() - 2], "\t Plural USB Key");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\t\t Drive NoHit\r\n"), lines.end());
}

// In each case one condition of a key is broken, so no drive counts and the log ends at the mask
// line.
TEST_F(DeviceArrivalTest, DrivesThatAreNotProductKeysAreIgnored)
{
    struct Case {
        const char* what;
        std::function<void(FakeSystem&)> arrange;
    };
    const std::vector<Case> cases = {
        {"system folder present", [](auto& s) { s.folders.insert(CUtil::GetSystemAppPath("E:")); }},
        {"not removable", [](auto& s) { s.drives['E'].type = DRIVE_FIXED; }},
        {"no product folder", [](auto& s) { s.folders.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh FakeSystem each time keeps one case's change from leaking into the next.
        system = FakeSystem{};
        system.AddUsbKey('E', kKeyVolumeE);
        c.arrange(system);
        log.Clear();
        Arrive(kArrivalE);
        EXPECT_TRUE(starter.runs.empty());
        EXPECT_EQ(log.Lines().back(), "\t Drive BitsCount[0x00]Num[0]") << "no end line when no key is present";
    }
}

// The second case uses E's own volume with upper-case hex, so the name comparison is
// case-sensitive.
TEST_F(DeviceArrivalTest, ArrivalOfAnotherVolumeFindsNoKey)
{
    const std::pair<const char*, std::wstring> cases[] = {
        {"ordinary stick", L"\\\\?\\STORAGE#Volume#{ordinary-stick}#{53f5630d-b6bf-11d0-94f2-00a0c91efb8b}"},
        {"the key's volume in other case",
         L"\\\\?\\STORAGE#RemovableMedia#7&1A2B3C&0&RM#{53F5630D-B6BF-11D0-94F2-00A0C91EFB8B}"},
    };
    system.AddUsbKey('E', kKeyVolumeE);
    for (const auto& [what, name] : cases) {
        SCOPED_TRACE(what);
        log.Clear();
        Arrive(name);
        EXPECT_TRUE(starter.runs.empty());
        const auto lines = log.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "\t\t Drive NoHit\r\n"), lines.end());
        EXPECT_EQ(lines[lines.size() - 2], "\t UsbKey Find NG");
    }
}

TEST_F(DeviceArrivalTest, InstallLocationIsTrimmedAndMustLeaveRoomForThePrograms)
{
    system.AddUsbKey('E', kKeyVolumeE);
    // Extra trailing backslashes are cut down to a single one before the program names are
    // appended.
    system.installLocation = "D:\\Pluvane\\\\\\";
    Arrive(kArrivalE);
    ASSERT_EQ(starter.runs.size(), 2u);
    EXPECT_EQ(starter.runs[0][0], "D:\\Pluvane\\KRV_DORVAD.exe");
    EXPECT_EQ(starter.runs[0][2], "D:\\Pluvane\\");

    // One more character than the accepted case makes 260, and that is refused.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, false},
        {std::string(244, 'a'), true}, // 244 + "\" + "KRV_DORVAD.exe" = 259
        {std::string(245, 'a'), false},
    };
    for (const auto& [location, accepted] : cases) {
        system.installLocation = location;
        std::string found;
        EXPECT_EQ(checks.GetDorvInstallLocation(found), accepted ? 1 : 0);
    }

    starter.runs.clear();
    log.Clear();
    // Without an install location nothing starts, and the reason is the second-to-last log line.
    system.installLocation = std::nullopt;
    Arrive(kArrivalE);
    EXPECT_TRUE(starter.runs.empty());
    const auto lines = log.Lines();
    EXPECT_EQ(lines[lines.size() - 2], "\t Not Vexa Install");
}

// A failed companion start is logged with bRet[0], and the main program still starts.
TEST_F(DeviceArrivalTest, CompanionFailureStillStartsTheMainProgram)
{
    system.AddUsbKey('E', kKeyVolumeE);
    starter.answer = FALSE;
    Arrive(kArrivalE);
    EXPECT_EQ(starter.runs.size(), 2u);
    const auto lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\t ApplicationRun(DORVAD) End. bRet[0]"), lines.end());
}

// Removal only logs. The Wombel check ends after saying the event was not an arrival, with no end
// line.
TEST_F(DeviceArrivalTest, RemovalAndOtherEventsOnlyLog)
{
    checks.DeviceCheck(DBT_DEVICEREMOVECOMPLETE, nullptr, nullptr);
    checks.WombelDeviceCheck(DBT_DEVICEREMOVECOMPLETE, nullptr, nullptr);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"DeviceCheck start", "\t Device Remove", "DeviceCheck end",
                                                     "Wombel DeviceCheck start", "\t No DBT_DEVICEARRIVAL"}));
    log.Clear();
    // A volume-type header (0x2 in the log) is an arrival that is not a device interface, so
    // DeviceCheck stops there.
    DEV_BROADCAST_HDR volume = {sizeof(DEV_BROADCAST_HDR), DBT_DEVTYP_VOLUME, 0};
    checks.DeviceCheck(DBT_DEVICEARRIVAL, &volume, nullptr);
    // An event code other than arrival or removal logs "Type Unknown".
    checks.DeviceCheck(0x0007, nullptr, nullptr);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"DeviceCheck start", "\t Device Arrival devicetype[0x2]",
                                                     "\t No DBT_DEVTYP_DEVICEINTERFACE", "DeviceCheck end",
                                                     "DeviceCheck start", "\t Type Unknown", "DeviceCheck end"}));
    EXPECT_TRUE(starter.runs.empty());
}

TEST_F(DeviceArrivalTest, NameThatCannotBeHeldInMemoryEndsBothChecks)
{
    // A name whose converted copy alone asks for a megabyte.
    const auto event = InterfaceEvent(L"\\\\?\\USBSTOR#" + std::wstring(1 << 20, L'x'));
    // A key is present, so a failure can only come from handling the name.
    system.AddUsbKey('E', kKeyVolumeE);
    {
        // Allocation failure is in effect only inside this block.
        FailingAllocation outOfMemory(1 << 19);
        EXPECT_EQ(checks.DeviceCheck(DBT_DEVICEARRIVAL, event.data(), nullptr), 0u);
        EXPECT_EQ(checks.WombelDeviceCheck(DBT_DEVICEARRIVAL, event.data(), nullptr), 0u);
    }
    // DeviceCheck ends quietly with its end line, while the Wombel check logs the memory error and
    // writes no end line. 0x5 is the interface type that InterfaceEvent sets.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"DeviceCheck start", "\t Device Arrival devicetype[0x5]",
                                        "\t DBT_DEVTYP_DEVICEINTERFACE", "DeviceCheck end", "Wombel DeviceCheck start",
                                        "\t Device Arrival devicetype[0x5]", "\t memory exception error."}));
    EXPECT_TRUE(starter.runs.empty());
}

TEST(DriveBits, CountAndLetterAt)
{
    EXPECT_EQ(DeviceArrivalChecks::CountDriveBits(0), 0);
    EXPECT_EQ(DeviceArrivalChecks::CountDriveBits(0x30), 2);
    EXPECT_EQ(DeviceArrivalChecks::GetDriveLetterAt(0, 0x30), 'E');
    EXPECT_EQ(DeviceArrivalChecks::GetDriveLetterAt(1, 0x30), 'F');
    // An index past the set bits gives 0.
    EXPECT_EQ(DeviceArrivalChecks::GetDriveLetterAt(2, 0x30), 0);
    // Bit 26 would be the letter after Z, so it gives 0.
    EXPECT_EQ(DeviceArrivalChecks::GetDriveLetterAt(0, 1u << 26), 0) << "only A to Z";
}

// The Wombel device: its CD-ROM volume as drive G and its HID interface.
class WombelTest : public DeviceArrivalTest {
public:
    // C is an ordinary disk with bus 11, and G is a CD-ROM whose vendor and product texts keep
    // their space padding. The mouse is listed first, so the HID walk has to skip an id that does
    // not match.
    void SetUp() override
    {
        system.drives['C'] = {DRIVE_FIXED, std::nullopt, DeviceArrivalSystem::StorageIdentity{"ATA", "Disk", 11}};
        system.drives['G'] = {DRIVE_CDROM, std::nullopt,
                              DeviceArrivalSystem::StorageIdentity{"zelvo   ", "k sendora       ", 7}};
        system.hids = {{"\\\\?\\hid#mouse", 0x046D, 0xC077}, {"\\\\?\\hid#wombel", 0x2F3C, 0x0A30}};
        trust.files[L"G:\\Zelvo Sendora.exe"] = {true, std::string(kSigner)};
    }
    DWORD ArriveWombel()
    {
        const auto event = InterfaceEvent(kWombelName);
        return checks.WombelDeviceCheck(DBT_DEVICEARRIVAL, event.data(), nullptr);
    }

    const std::wstring kWombelName =
        L"\\\\?\\USBSTOR#CdRom&Ven_Zelvo&Prod_K_Sendora&Rev_1.00#0001#{53f5630d-b6bf-11d0-94f2-00a0c91efb8b}";
};

TEST_F(WombelTest, SignedProgramStartsFromTheVolumeRoot)
{
    EXPECT_EQ(ArriveWombel(), 0u);
    EXPECT_EQ(starter.runs, (std::vector<std::vector<std::string>>{{"G:\\Zelvo Sendora.exe", "", "G:\\"}}));
    const auto lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\t DriveLatter=G:\\"), lines.end());
    EXPECT_EQ(lines.back(), "\t ApplicationRun(Wombel) End. bRet[1]");

    CWombelDongleDeviceAccessInfo info(system, trust, kSigner);
    // A character-by-character narrowing, which is enough for this all-ASCII name.
    std::string name(kWombelName.begin(), kWombelName.end());
    ASSERT_TRUE(info.FindDevice(name));
    // FindDevice records the HID path whose ids match and the device path of the CD-ROM drive.
    EXPECT_EQ(info.m_strHidDevicePath, "\\\\?\\hid#wombel");
    EXPECT_EQ(info.m_strCdromDevicePath, "\\\\.\\G:");
}

TEST_F(WombelTest, AnythingMissingStartsNothing)
{
    struct Case {
        const char* what;
        std::function<void(WombelTest&)> arrange;
    };
    // The bus and product cases show that the storage identity is compared exactly, including bus
    // number 7 and the padded product text.
    const std::vector<Case> cases = {
        {"unsigned program", [](auto& t) { t.trust.files[L"G:\\Zelvo Sendora.exe"].valid = false; }},
        {"other signer", [](auto& t) { t.trust.files[L"G:\\Zelvo Sendora.exe"].signer = "ZELVO"; }},
        {"HID interface not yet there", [](auto& t) { t.system.hids.pop_back(); }},
        {"volume on another bus", [](auto& t) { t.system.drives['G'].storage->busType = 11; }},
        {"other product text", [](auto& t) { t.system.drives['G'].storage->product = "K Sendora"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs again to undo the previous case's change; runs stays empty throughout, so it
        // needs no reset.
        SetUp();
        c.arrange(*this);
        log.Clear();
        ArriveWombel();
        EXPECT_TRUE(starter.runs.empty());
        EXPECT_EQ(log.Lines().back(), "\t Not Find Wombel Dongle.");
    }
}

TEST_F(WombelTest, InterfacePrefixIsComparedWithCase)
{
    CWombelDongleDeviceAccessInfo info(system, trust, kSigner);
    // The lower-case prefix fails, so the interface prefix is compared with case.
    EXPECT_FALSE(info.FindDevice("\\\\?\\usbstor#cdrom&ven_zelvo&prod_k_sendora&rev_1.00#0001"));
    EXPECT_FALSE(info.FindDevice("\\\\?\\STORAGE#Volume#x"));
    // A failed search leaves no HID path recorded.
    EXPECT_TRUE(info.m_strHidDevicePath.empty());
}

} // namespace device_arrival_test
