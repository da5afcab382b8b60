/*
 * Decides, for each device-interface event that the control handler passes on, whether a product
 * program must be started for the console user. DeviceCheck turns the arriving interface name into
 * ANSI and collects the removable drives that hold the product's app folder but not the system
 * one. It matches one of them to the interface through the drive-to-volume registry map, then
 * starts the companion program, and also the main program when only one such drive exists.
 * WombelDeviceCheck instead asks the device access class for a matching HID interface and signed
 * CD-ROM volume and starts that volume's program. Both checks log each step and return 0 on every
 * path.
 */
#include "arrival/device_arrival.h"

#include "ansi_text.h"
#include "arrival/wombel_dongle_device_access_info.h"
#include "log_channels.h"
#include "util.h"

#include <dbt.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <new>
#include <string_view>
#include <utility>

namespace {

// Byte offset of the name within the event record; a record no larger than this carries no name.
constexpr size_t kNameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
// The drive-to-volume entry is read as at most 128 UTF-16 units, the 256 bytes the registry read
// allows.
constexpr size_t kMaxMountedUnits = 128;
// A converted entry of this many bytes or more is treated as unusable.
constexpr size_t kMaxMountedBytes = 256;
constexpr const char* kCompanion = "KRV_DORVAD.exe";
constexpr const char* kMain = "KRV_DORV.exe";

CLogManager& ArrivalLog()
{
    return Log(LogChannel::DORV_SERVICE_LOG);
}

DWORD DeviceTypeOf(const void* eventData)
{
    // A null event gives type 0, which differs from DBT_DEVTYP_DEVICEINTERFACE, so both checks
    // stop there.
    return eventData != nullptr ? static_cast<const DEV_BROADCAST_HDR*>(eventData)->dbch_devicetype : 0;
}

// The interface name carried by a device-interface event, bounded by the record's size.
std::wstring_view InterfaceNameOf(const void* eventData)
{
    const auto* record = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(eventData);
    if (record->dbcc_size <= kNameOffset) {
        return {};
    }
    // The name may fill the rest of the record: a 40-byte record with the name at offset 28 gives
    // 6 units, then the name is cut at the first null.
    const std::wstring_view name(record->dbcc_name, (record->dbcc_size - kNameOffset) / sizeof(wchar_t));
    return name.substr(0, name.find(L'\0'));
}

enum class NameConversion { Converted, NoMemory, Failed };

// The event's interface name in the system code page. The buffer's allocation may fail
// like the conversion itself; neither may leave the control handler.
NameConversion AnsiInterfaceName(const void* eventData, std::string& name)
{
    try {
        return ansi_text::FromWide(InterfaceNameOf(eventData), name) ? NameConversion::Converted
                                                                     : NameConversion::Failed;
    } catch (const std::bad_alloc&) {
        return NameConversion::NoMemory;
    }
}

} // namespace

DeviceArrivalChecks::DeviceArrivalChecks(DeviceArrivalSystem& system, ApplicationStarter& starter,
                                         TrustVerifier& verifier, std::string expectedSigner)
    : m_system(system), m_starter(starter), m_verifier(verifier), m_expectedSigner(std::move(expectedSigner))
{
}

int DeviceArrivalChecks::CountDriveBits(DWORD mask)
{
    int count = 0;
    // Each pass clears the lowest set bit, so the mask 0b1010 takes two passes and counts 2.
    for (; mask != 0; mask &= mask - 1) {
        ++count;
    }
    return count;
}

char DeviceArrivalChecks::GetDriveLetterAt(int index, DWORD mask)
{
    int seen = 0;
    for (int bit = 0; bit < 26; ++bit) {
        // seen counts the set bits before this one: for mask 0b1010 and index 1 it matches bit 3
        // and gives 'D'. An index past the last set bit returns 0, which ends FindArrivedKey's
        // loop.
        if ((mask & (1u << bit)) != 0 && seen++ == index) {
            return static_cast<char>('A' + bit);
        }
    }
    return 0;
}

DWORD DeviceArrivalChecks::GetUsbKeyDriveMask()
{
    const DWORD drives = m_system.LogicalDrives();
    DWORD keys = 0;
    for (int bit = 0; bit < 26; ++bit) {
        if ((drives & (1u << bit)) == 0) {
            continue;
        }
        // The bare "X:" form feeds the app-path helpers, while the root with a backslash is what
        // GetDriveTypeA is given.
        const char drive[] = {static_cast<char>('A' + bit), ':', '\0'};
        const std::string root = std::string(drive) + "\\";
        // Drives that also hold the system app folder are left out of the mask.
        if (m_system.DriveType(root) == DRIVE_REMOVABLE && m_system.FolderExists(CUtil::GetProductAppPath(drive)) &&
            !m_system.FolderExists(CUtil::GetSystemAppPath(drive))) {
            keys |= 1u << bit;
        }
    }
    return keys;
}

int DeviceArrivalChecks::GetDorvInstallLocation(std::string& location)
{
    auto stored = m_system.InstallLocation();
    if (!stored) {
        return 0;
    }
    const std::string text = ansi_text::TrimBackslashes(*stored);
    // The program paths are built in 260-byte buffers.
    if (text.size() + 1 + std::char_traits<char>::length(kCompanion) > kMaxPath) {
        return 0;
    }
    // The output is written only when the location is accepted.
    location = text;
    return 1;
}

std::optional<std::string> DeviceArrivalChecks::MountedDeviceText(char letter)
{
    const auto data = m_system.MountedDeviceData(letter);
    if (!data) {
        return std::nullopt;
    }
    // At most 128 units are copied, and an odd trailing byte is dropped by the division, so 35
    // bytes give 17 units.
    std::wstring wide(std::min(data->size() / sizeof(wchar_t), kMaxMountedUnits), L'\0');
    std::memcpy(wide.data(), data->data(), wide.size() * sizeof(wchar_t));
    // The text stops at the first null unit, if there is one.
    wide = wide.substr(0, wide.find(L'\0'));
    std::string text;
    if (!ansi_text::FromWide(wide, text) || text.size() >= kMaxMountedBytes) {
        // An entry that converts badly or runs to 256 bytes or more comes back empty rather than
        // nullopt. FindArrivedKey then logs it and moves on without a match.
        return std::string();
    }
    // "\??\" as the kernel writes it becomes "\\?\" as interface names have it.
    if (text.size() >= 2 && text[0] == '\\') {
        text[1] = '\\';
    }
    return text;
}

char DeviceArrivalChecks::FindArrivedKey(const std::string& interfaceName, DWORD mask)
{
    // Walks the mask's letters by index until GetDriveLetterAt returns 0; apart from a hit, that
    // is the loop's only exit.
    for (int i = 0;; ++i) {
        const char letter = GetDriveLetterAt(i, mask);
        if (letter == 0) {
            return 0;
        }
        const auto volume = MountedDeviceText(letter);
        if (!volume) {
            continue;
        }
        ArrivalLog().LogPrintf("\t\t Reg[%s]", volume->c_str());
        // A part of the interface name, compared with case.
        if (!volume->empty() && interfaceName.find(*volume) != std::string::npos) {
            ArrivalLog().LogPrintf("\t\t Drive Hit\r\n");
            return letter;
        }
        ArrivalLog().LogPrintf("\t\t Drive NoHit\r\n");
    }
}

DWORD DeviceArrivalChecks::DeviceCheck(DWORD eventType, const void* eventData, void*)
{
    ArrivalLog().LogPrintf("DeviceCheck start");
    // Answers whether the end line follows: a check that finds no key at all ends without it.
    const bool writeEnd = [&] {
        if (eventType != DBT_DEVICEARRIVAL) {
            ArrivalLog().LogPrintf(eventType == DBT_DEVICEREMOVECOMPLETE ? "\t Device Remove" : "\t Type Unknown");
            return true;
        }
        const DWORD deviceType = DeviceTypeOf(eventData);
        ArrivalLog().LogPrintf("\t Device Arrival devicetype[0x%x]", static_cast<unsigned>(deviceType));
        if (deviceType != DBT_DEVTYP_DEVICEINTERFACE) {
            ArrivalLog().LogPrintf("\t No DBT_DEVTYP_DEVICEINTERFACE");
            return true;
        }
        ArrivalLog().LogPrintf("\t DBT_DEVTYP_DEVICEINTERFACE");
        std::string name;
        // Either conversion failure ends the check with nothing logged but the end line.
        if (AnsiInterfaceName(eventData, name) != NameConversion::Converted) {
            return true;
        }
        ArrivalLog().LogPrintf("\t pDevInterface->dbcc_name[%s]", name.c_str());
        const DWORD mask = GetUsbKeyDriveMask();
        const int count = CountDriveBits(mask);
        ArrivalLog().LogPrintf("\t Drive BitsCount[0x%02x]Num[%d]", static_cast<unsigned>(mask), count);
        if (count == 0) {
            return false;
        }
        const char letter = FindArrivedKey(name, mask);
        if (letter == 0) {
            ArrivalLog().LogPrintf("\t UsbKey Find NG");
            return true;
        }
        std::string location;
        if (!GetDorvInstallLocation(location)) {
            ArrivalLog().LogPrintf("\t Not Vexa Install");
            return true;
        }
        // Both program paths are the trimmed install folder, one backslash and the file name;
        // trimming the stored location keeps the separator from doubling.
        const std::string folder = location + "\\";
        const std::string companion = folder + kCompanion;
        const std::string main = folder + kMain;
        char parameters[64];
        // For drive E the companion gets the parameters " E:".
        std::snprintf(parameters, sizeof(parameters), " %c:", letter);
        ArrivalLog().LogPrintf("\t ApplicationRun(DORVAD) Start.");
        BOOL started = m_starter.RunApplicationAsUser(companion, parameters, folder);
        ArrivalLog().LogPrintf("\t ApplicationRun(DORVAD) End. bRet[%d]", started);
        // With two or more key drives only the companion starts; the main program is started only
        // for a single key.
        if (count >= 2) {
            ArrivalLog().LogPrintf("\t Plural USB Key");
            return true;
        }
        // For drive E this gives " /USB_KEY_ARRVAL /USB_KEY_DRIVE:E", 33 characters, within the
        // 64-byte buffer.
        std::snprintf(parameters, sizeof(parameters), " /%s /%s%c", "USB_KEY_ARRVAL", "USB_KEY_DRIVE:", letter);
        ArrivalLog().LogPrintf("\t ApplicationRun(DORV) Start(%s, %s, %s).", main.c_str(), parameters, folder.c_str());
        started = m_starter.RunApplicationAsUser(main, parameters, folder);
        ArrivalLog().LogPrintf("\t ApplicationRun(DORV) End. bRet[%d]", started);
        return true;
    }();
    if (writeEnd) {
        ArrivalLog().LogPrintf("DeviceCheck end");
    }
    return 0;
}

DWORD DeviceArrivalChecks::WombelDeviceCheck(DWORD eventType, const void* eventData, void*)
{
    // The device object is built for each event, so the paths found for one arrival never carry
    // over to the next.
    CWombelDongleDeviceAccessInfo device(m_system, m_verifier, m_expectedSigner);
    ArrivalLog().LogPrintf("Wombel DeviceCheck start");
    if (eventType != DBT_DEVICEARRIVAL) {
        ArrivalLog().LogPrintf("\t No DBT_DEVICEARRIVAL");
        return 0;
    }
    const DWORD deviceType = DeviceTypeOf(eventData);
    ArrivalLog().LogPrintf("\t Device Arrival devicetype[0x%x]", static_cast<unsigned>(deviceType));
    if (deviceType != DBT_DEVTYP_DEVICEINTERFACE) {
        ArrivalLog().LogPrintf("\t No DBT_DEVTYP_DEVICEINTERFACE");
        return 0;
    }
    std::string name;
    switch (AnsiInterfaceName(eventData, name)) {
    case NameConversion::NoMemory: ArrivalLog().LogPrintf("\t memory exception error."); return 0;
    case NameConversion::Failed: ArrivalLog().LogPrintf("\t WideCharToMultiByte error."); return 0;
    case NameConversion::Converted: break;
    }
    ArrivalLog().LogPrintf("\t pDevInterface->dbcc_name[%s]", name.c_str());
    // FindDevice needs the name's prefix, a HID interface with the maker's ids and a volume whose
    // program passes the signer check; any miss ends the check here.
    if (!device.FindDevice(name)) {
        ArrivalLog().LogPrintf("\t Not Find Wombel Dongle.");
        return 0;
    }
    ArrivalLog().LogPrintf("\t DriveLatter=%s", device.m_strDriveRoot.c_str());
    // The drive root ends in a backslash, so the program path is the root plus the file name; it
    // starts with no parameters, with the root as its folder.
    const std::string program = device.m_strDriveRoot + CWombelDongleDeviceAccessInfo::kProgram;
    const std::string folder = device.m_strDriveRoot;
    ArrivalLog().LogPrintf("\t ApplicationRun(Wombel) Start(%s, %s, %s).", program.c_str(), "", folder.c_str());
    const BOOL started = m_starter.RunApplicationAsUser(program, "", folder);
    ArrivalLog().LogPrintf("\t ApplicationRun(Wombel) End. bRet[%d]", started);
    return 0;
}
