#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The Brinel Pluvane product's uninstall entry below HKEY_LOCAL_MACHINE, whose InstallLocation
// is read in the 32-bit view of the registry on 64-bit Windows.
inline constexpr const char* kDorvUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{7E4C2A61-3B8D-4F25-9C1E-5A0D6B2F8E47}";

// Seam: what the device-arrival checks read of the system (drives, folders, the
// drive-to-volume map, the product's install location, storage and HID identities).
class DeviceArrivalSystem {
public:
    struct StorageIdentity {
        std::string vendor;
        std::string product;
        DWORD busType = 0;
    };
    // Gets each HID interface's device path with its vendor and product id; answers false
    // to stop the walk. Interfaces that cannot be opened or read are not visited.
    using HidVisitor = std::function<bool(const std::string& path, uint16_t vendorId, uint16_t productId)>;

    virtual ~DeviceArrivalSystem() = default;
    virtual DWORD LogicalDrives() = 0;
    virtual UINT DriveType(const std::string& root) = 0;
    // With the system's critical-error dialogs off, so a drive without medium just fails.
    virtual bool FolderExists(const std::string& path) = 0;
    // The data of "\DosDevices\<letter>:" under HKLM\SYSTEM\MountedDevices (at most 256 bytes).
    virtual std::optional<std::vector<unsigned char>> MountedDeviceData(char letter) = 0;
    // The Brinel Pluvane product's InstallLocation as stored.
    virtual std::optional<std::string> InstallLocation() = 0;
    // The storage device descriptor of "\\.\<letter>:", nullopt when it cannot be opened or read.
    virtual std::optional<StorageIdentity> Storage(char letter) = 0;
    virtual void ForEachHidInterface(const HidVisitor& visit) = 0;
};

std::unique_ptr<DeviceArrivalSystem> CreateWin32DeviceArrivalSystem();
