#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Seam over the device installer (SetupAPI) and the Configuration Manager: a device set
// walked by index, with the properties and state changes that the service uses.
class DeviceSet {
public:
    enum class Select { Ok, Unreadable, End };

    virtual ~DeviceSet() = default;
    // Makes the index-th element current: Ok, Unreadable (it exists but its device could
    // not be read; go on with the next index) or End (no such element).
    virtual Select SelectIndex(DWORD index) = 0;
    // The current device's registry property (SPDRP_...) as raw bytes; `maxBytes` 0 sizes
    // the buffer as the system asks. nullopt when it cannot be read.
    virtual std::optional<std::vector<char>> RegistryProperty(DWORD property, DWORD maxBytes) = 0;
    // The current device's problem code, nullopt when its status cannot be read.
    virtual std::optional<ULONG> ProblemCode() = 0;
    // A property change (DIF_PROPERTYCHANGE) through the class installer; false when the
    // parameters were not accepted (the installer is then not called).
    virtual bool ChangeState(DWORD stateChange, DWORD scope, DWORD hardwareProfile) = 0;
    // Disables the device node without any user interface, then enables it again.
    virtual void RestartDevNode() = 0;
};

class DeviceInstaller {
public:
    virtual ~DeviceInstaller() = default;
    // Present devices of the first setup class with this name (e.g. "Net"), walked by
    // device; null when the class or the set cannot be obtained.
    virtual std::unique_ptr<DeviceSet> PresentDevicesOfClass(const char* className) = 0;
    // Devices exposing interfaces of `interfaceClass`, walked by interface.
    virtual std::unique_ptr<DeviceSet> DevicesWithInterface(const GUID& interfaceClass, bool presentOnly) = 0;
};

std::unique_ptr<DeviceInstaller> CreateWin32DeviceInstaller();

// The NUL-separated texts of a REG_MULTI_SZ property.
std::vector<std::string> SplitMultiSz(const std::vector<char>& data);
// A text property up to its first NUL.
std::string PropertyText(const std::vector<char>& data);

// Walks the set, making each readable element current and handing `visit` its registry
// property (read as RegistryProperty reads it); elements whose property cannot be read are
// passed over. `visit` answers true to end the walk there, and the walk answers whether it
// was ended so.
bool VisitDeviceProperty(DeviceSet& set, DWORD property, DWORD maxBytes,
                         const std::function<bool(const std::vector<char>&)>& visit);
