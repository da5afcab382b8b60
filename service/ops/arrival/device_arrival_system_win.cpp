/*
 * Implements the device-arrival system's reads with Win32 calls: drive masks and types, folder
 * checks, the MountedDevices registry value for a letter, the product's InstallLocation, a
 * volume's storage descriptor and a walk over the present HID interfaces. The class keeps no state
 * between calls, and it closes each handle, key and device list it opens before returning. An
 * allocation failure in a variable-size read is logged and gives the same result as a device that
 * cannot be read. CreateWin32DeviceArrivalSystem hands out a new instance that the caller owns.
 */
#include "arrival/device_arrival_system.h"

#include "log_channels.h"
#include "registry_control_sp.h"
#include "util.h"

// The HID header declares its functions without C linkage.
extern "C" {
#include <hidsdi.h>
}
#include <setupapi.h>
#include <winioctl.h>

#include <new>

namespace {

constexpr DWORD kMountedDeviceBytes = 256;

// A buffer of the size a device reports may not be available: that device is skipped as one
// that cannot be read, and the failure never reaches the control handler.
void LogNoMemory(const char* step)
{
    Log(LogChannel::DORV_SERVICE_LOG).LogPrintf("\t %s: memory exception error.", step);
}

class Win32DeviceArrivalSystem : public DeviceArrivalSystem {
public:
    DWORD LogicalDrives() override { return GetLogicalDrives(); }

    UINT DriveType(const std::string& root) override { return GetDriveTypeA(root.c_str()); }

    bool FolderExists(const std::string& path) override
    {
        // Only this thread's mode changes: the COM thread may be working meanwhile.
        DWORD previous = 0;
        SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous);
        const DWORD attributes = GetFileAttributesA(path.c_str());
        // The previous mode is restored whether or not the attribute read succeeded.
        SetThreadErrorMode(previous, nullptr);
        // A file of that name, or a path that cannot be read, counts as no folder.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }

    std::optional<std::vector<unsigned char>> MountedDeviceData(char letter) override
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\MountedDevices", 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        // For letter E the value name is \DosDevices\E:.
        const char name[] = {'\\', 'D', 'o', 's', 'D', 'e', 'v', 'i', 'c', 'e', 's', '\\', letter, ':', '\0'};
        std::vector<unsigned char> data(kMountedDeviceBytes);
        DWORD size = kMountedDeviceBytes;
        // Data longer than 256 bytes makes the query fail with ERROR_MORE_DATA, so it reads as
        // absent.
        const bool read = RegQueryValueExA(key, name, nullptr, nullptr, data.data(), &size) == ERROR_SUCCESS;
        RegCloseKey(key);
        if (!read) {
            return std::nullopt;
        }
        // After the query, size holds the number of bytes actually stored, which may be fewer than
        // 256.
        data.resize(size);
        return data;
    }

    std::optional<std::string> InstallLocation() override
    {
        std::string location;
        CRegistryControlSp uninstall(HKEY_LOCAL_MACHINE, kDorvUninstallKey);
        if (!uninstall.QueryString("InstallLocation", location, CUtil::Is64BitOS())) {
            return std::nullopt;
        }
        return location;
    }

    std::optional<StorageIdentity> Storage(char letter) override
    {
        const char device[] = {'\\', '\\', '.', '\\', letter, ':', '\0'};
        // Both share modes are given so the open does not conflict with the volume's other users.
        HANDLE volume =
            CreateFileA(device, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (volume == INVALID_HANDLE_VALUE) {
            return std::nullopt;
        }
        // The handle is closed whatever Describe returns.
        std::optional<StorageIdentity> identity = Describe(volume);
        CloseHandle(volume);
        return identity;
    }

    void ForEachHidInterface(const HidVisitor& visit) override
    {
        GUID hidClass = {};
        HidD_GetHidGuid(&hidClass);
        HDEVINFO set = SetupDiGetClassDevsA(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        if (set == INVALID_HANDLE_VALUE) {
            return;
        }
        // Indexes run from 0 until enumeration fails, which ends the walk once the list is
        // exhausted.
        for (DWORD index = 0;; ++index) {
            SP_DEVICE_INTERFACE_DATA item = {};
            item.cbSize = sizeof(item);
            if (!SetupDiEnumDeviceInterfaces(set, nullptr, &hidClass, index, &item)) {
                break;
            }
            const std::string path = DevicePath(set, item);
            if (path.empty()) {
                continue;
            }
            HANDLE device = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
            if (device == INVALID_HANDLE_VALUE) {
                continue;
            }
            HIDD_ATTRIBUTES attributes = {};
            attributes.Size = sizeof(attributes);
            PHIDP_PREPARSED_DATA preparsed = nullptr;
            // Both reads are tried before either result is checked, so the preparsed data is freed
            // and the handle closed on every path.
            const bool preparsedRead = HidD_GetPreparsedData(device, &preparsed) != FALSE;
            const bool attributesRead = HidD_GetAttributes(device, &attributes) != FALSE;
            if (preparsed != nullptr) {
                HidD_FreePreparsedData(preparsed);
            }
            CloseHandle(device);
            // The visitor runs after the handle is closed and gets only the path and ids; when it
            // returns false the loop breaks, and the device list is still destroyed.
            if (preparsedRead && attributesRead && !visit(path, attributes.VendorID, attributes.ProductID)) {
                break;
            }
        }
        SetupDiDestroyDeviceInfoList(set);
    }

private:
    static std::string DevicePath(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& item)
    {
        DWORD size = 0;
        // The first call only asks for the needed size and fails by design, so only the size is
        // checked.
        SetupDiGetDeviceInterfaceDetailA(set, &item, nullptr, 0, &size, nullptr);
        if (size == 0) {
            return {};
        }
        try {
            std::vector<unsigned char> room(size, 0);
            auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(room.data());
            // cbSize must be the size of the fixed structure, not of the whole buffer.
            detail->cbSize = sizeof(*detail);
            SP_DEVINFO_DATA device = {};
            device.cbSize = sizeof(device);
            if (!SetupDiGetDeviceInterfaceDetailA(set, &item, detail, size, nullptr, &device)) {
                return {};
            }
            // DevicePath is the null-ended text after the fixed fields; it is copied into the
            // string before the buffer is freed.
            return detail->DevicePath;
        } catch (const std::bad_alloc&) {
            LogNoMemory("HID interface detail");
            return {};
        }
    }

    static std::optional<StorageIdentity> Describe(HANDLE volume)
    {
        STORAGE_PROPERTY_QUERY query = {};
        query.PropertyId = StorageDeviceProperty;
        query.QueryType = PropertyStandardQuery;
        STORAGE_DESCRIPTOR_HEADER header = {};
        DWORD returned = 0;
        // A first query into just the header learns the descriptor's full size; a size below the
        // fixed descriptor is rejected.
        if (!DeviceIoControl(volume, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), &header, sizeof(header),
                             &returned, nullptr) ||
            header.Size < sizeof(STORAGE_DEVICE_DESCRIPTOR)) {
            return std::nullopt;
        }
        try {
            std::vector<char> room(header.Size + 1, 0);
            if (!DeviceIoControl(volume, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), room.data(), header.Size,
                                 &returned, nullptr)) {
                return std::nullopt;
            }
            const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(room.data());
            // The buffer has one zero byte past the descriptor, so every text at a valid offset ends.
            const auto textAt = [&room](DWORD offset) {
                // An offset of 0 means the field is absent, and an offset at or past the buffer's
                // end gives an empty text instead of a read.
                return (offset == 0 || offset >= room.size()) ? std::string() : std::string(room.data() + offset);
            };
            return StorageIdentity{textAt(descriptor->VendorIdOffset), textAt(descriptor->ProductIdOffset),
                                   static_cast<DWORD>(descriptor->BusType)};
        } catch (const std::bad_alloc&) {
            LogNoMemory("storage device descriptor");
            return std::nullopt;
        }
    }
};

} // namespace

std::unique_ptr<DeviceArrivalSystem> CreateWin32DeviceArrivalSystem()
{
    return std::make_unique<Win32DeviceArrivalSystem>();
}
