/*
 * Implements the device seam with SetupAPI and the Configuration Manager. Win32DeviceInstaller
 * opens a device information set, either the present devices of a setup class or the devices with
 * a given interface, and hands it to a Win32DeviceSet that owns and destroys it. The set keeps one
 * current device, chosen by SelectIndex, which every property, status and state-change call then
 * acts on, so SelectIndex must answer Ok before those calls. In interface mode each index names an
 * interface, and its owning device is found through the interface's details.
 */
#include "device_installer.h"

#include <cfgmgr32.h>
#include <setupapi.h>

namespace {

class Win32DeviceSet : public DeviceSet {
public:
    // A copy of the interface class is kept, so the caller's GUID need not outlive the set; null
    // selects walking by device.
    Win32DeviceSet(HDEVINFO set, const GUID* interfaceClass) : m_set(set)
    {
        if (interfaceClass != nullptr) {
            m_interfaceClass = *interfaceClass;
            m_byInterface = true;
        }
    }
    ~Win32DeviceSet() override { SetupDiDestroyDeviceInfoList(m_set); }
    Win32DeviceSet(const Win32DeviceSet&) = delete;
    Win32DeviceSet& operator=(const Win32DeviceSet&) = delete;

    Select SelectIndex(DWORD index) override
    {
        // Cleared first so that after End or Unreadable no earlier device stays current.
        m_device = SP_DEVINFO_DATA{};
        m_device.cbSize = sizeof(m_device);
        if (!m_byInterface) {
            return SetupDiEnumDeviceInfo(m_set, index, &m_device) ? Select::Ok : Select::End;
        }
        SP_DEVICE_INTERFACE_DATA item = {};
        item.cbSize = sizeof(item);
        if (!SetupDiEnumDeviceInterfaces(m_set, nullptr, &m_interfaceClass, index, &item)) {
            return Select::End;
        }
        DWORD size = 0;
        // This first call only asks for the detail size, so its failure is expected; a size of 0
        // means the interface cannot be described.
        SetupDiGetDeviceInterfaceDetailA(m_set, &item, nullptr, 0, &size, nullptr);
        if (size == 0) {
            return Select::Unreadable;
        }
        std::vector<unsigned char> room(size, 0);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(room.data());
        // cbSize is the fixed header's size, not the buffer's, as the API requires; the path
        // written after it is not used, only m_device, the owning device, is kept.
        detail->cbSize = sizeof(*detail);
        if (!SetupDiGetDeviceInterfaceDetailA(m_set, &item, detail, size, nullptr, &m_device)) {
            return Select::Unreadable;
        }
        return Select::Ok;
    }

    std::optional<std::vector<char>> RegistryProperty(DWORD property, DWORD maxBytes) override
    {
        DWORD size = maxBytes;
        if (size == 0) {
            SetupDiGetDeviceRegistryPropertyA(m_set, &m_device, property, nullptr, nullptr, 0, &size);
            if (size == 0) {
                return std::nullopt;
            }
            // Two spare bytes over the reported size, e.g. 40 reported gives a 42-byte buffer, cut
            // back later to the bytes actually written.
            size += 2;
        }
        std::vector<char> data(size, 0);
        DWORD used = 0;
        // With a caller's maxBytes too small for the property the call fails and nullopt is
        // answered.
        if (!SetupDiGetDeviceRegistryPropertyA(m_set, &m_device, property, nullptr,
                                               reinterpret_cast<BYTE*>(data.data()), size, &used)) {
            return std::nullopt;
        }
        data.resize(used);
        return data;
    }

    std::optional<ULONG> ProblemCode() override
    {
        ULONG status = 0;
        ULONG problem = 0;
        if (CM_Get_DevNode_Status(&status, &problem, m_device.DevInst, 0) != CR_SUCCESS) {
            return std::nullopt;
        }
        return problem;
    }

    bool ChangeState(DWORD stateChange, DWORD scope, DWORD hardwareProfile) override
    {
        SP_PROPCHANGE_PARAMS params = {};
        params.ClassInstallHeader.cbSize = sizeof(SP_CLASSINSTALL_HEADER);
        params.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
        params.StateChange = stateChange;
        params.Scope = scope;
        params.HwProfile = hardwareProfile;
        if (!SetupDiSetClassInstallParamsA(m_set, &m_device, &params.ClassInstallHeader, sizeof(params))) {
            return false;
        }
        // The class installer's own result is not looked at, so true only means the parameters
        // were set.
        SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, m_set, &m_device);
        return true;
    }

    void RestartDevNode() override
    {
        CM_Disable_DevNode(m_device.DevInst, CM_DISABLE_UI_NOT_OK);
        CM_Enable_DevNode(m_device.DevInst, 0);
    }

private:
    HDEVINFO m_set;
    GUID m_interfaceClass = {};
    bool m_byInterface = false;
    SP_DEVINFO_DATA m_device = {};
};

class Win32DeviceInstaller : public DeviceInstaller {
public:
    std::unique_ptr<DeviceSet> PresentDevicesOfClass(const char* className) override
    {
        std::vector<GUID> classes(10);
        DWORD needed = 0;
        // Ten slots first; when more classes match, `needed` reports how many (e.g. 12) and the
        // call is repeated with that many.
        if (!SetupDiClassGuidsFromNameA(className, classes.data(), static_cast<DWORD>(classes.size()), &needed)) {
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
                return nullptr;
            }
            classes.resize(needed);
            if (!SetupDiClassGuidsFromNameA(className, classes.data(), needed, &needed)) {
                return nullptr;
            }
        }
        if (needed == 0) {
            return nullptr;
        }
        // Only the first of the matching classes is opened.
        HDEVINFO set = SetupDiGetClassDevsA(&classes[0], nullptr, nullptr, DIGCF_PRESENT);
        if (set == INVALID_HANDLE_VALUE) {
            return nullptr;
        }
        return std::make_unique<Win32DeviceSet>(set, nullptr);
    }

    std::unique_ptr<DeviceSet> DevicesWithInterface(const GUID& interfaceClass, bool presentOnly) override
    {
        const DWORD flags = DIGCF_DEVICEINTERFACE | (presentOnly ? DIGCF_PRESENT : 0);
        HDEVINFO set = SetupDiGetClassDevsA(&interfaceClass, nullptr, nullptr, flags);
        if (set == INVALID_HANDLE_VALUE) {
            return nullptr;
        }
        return std::make_unique<Win32DeviceSet>(set, &interfaceClass);
    }
};

} // namespace

std::unique_ptr<DeviceInstaller> CreateWin32DeviceInstaller()
{
    return std::make_unique<Win32DeviceInstaller>();
}
