/*
 * Implements DeviceSetup on SetupAPI, the Configuration Manager and newdev.dll. Each device list
 * wraps one HDEVINFO that SetupApiDeviceList owns and destroys. Its devices are looked up again by
 * enumeration index on every call, not cached. Both list factories pass their handle through
 * AdoptList. Id lists come through GetDeviceMultiSz, which grows its buffer to the size SetupAPI
 * asks for and splits the multi-string. Device creation and the driver update use their own
 * short-lived handles.
 */
#include "setup_api_device_setup.h"

#include "multi_sz.h"

#include <cfgmgr32.h>
#include <newdev.h>
#include <setupapi.h>

#include <algorithm>

namespace {

// Room for a device instance id with its terminator.
constexpr ULONG kInstanceIdChars = 200;
// First guess for an id list; larger lists are read again with the size asked for.
constexpr DWORD kIdListBytes = 8192;

DWORD SetupApiProperty(IdProperty property)
{
    return property == IdProperty::HardwareIds ? SPDRP_HARDWAREID : SPDRP_COMPATIBLEIDS;
}

// ERROR_INVALID_DATA is how SetupAPI reports a property the device lacks.
// ERROR_INSUFFICIENT_BUFFER with a larger required size starts another read at that size.
IdsRead GetDeviceMultiSz(HDEVINFO list, SP_DEVINFO_DATA& device, DWORD property)
{
    std::vector<BYTE> buffer(kIdListBytes);
    for (;;) {
        DWORD required = 0;
        const BOOL read = SetupDiGetDeviceRegistryPropertyW(list, &device, property, nullptr, buffer.data(),
                                                            static_cast<DWORD>(buffer.size()), &required);
        if (read) {
            // The reported size bounds the walk, so an unterminated value cannot be overrun.
            const std::size_t bytes = std::min<std::size_t>(required, buffer.size());
            // Dividing by sizeof(wchar_t) drops a trailing odd byte; required 13 keeps 6
            // characters, 12 bytes.
            std::vector<wchar_t> text(bytes / sizeof(wchar_t));
            std::copy_n(buffer.data(), text.size() * sizeof(wchar_t), reinterpret_cast<BYTE*>(text.data()));
            return {IdsRead::Status::Ok, SplitMultiSz(text.data(), text.size())};
        }
        const DWORD error = GetLastError();
        if (error == ERROR_INVALID_DATA)
            return {IdsRead::Status::NoValue, {}};
        // The read is retried only when more room is really asked for, for example 8192 bytes and
        // then 10000, so a size that does not grow cannot loop forever.
        if (error != ERROR_INSUFFICIENT_BUFFER || required <= buffer.size())
            return {IdsRead::Status::Failed, {}};
        buffer.assign(required, 0);
    }
}

// Copying is deleted so that the destructor destroys the owned list exactly once.
class SetupApiDeviceList final : public DeviceList {
public:
    SetupApiDeviceList(HDEVINFO list, HMACHINE machine) : _list(list), _machine(machine) {}
    ~SetupApiDeviceList() override { SetupDiDestroyDeviceInfoList(_list); }
    SetupApiDeviceList(const SetupApiDeviceList&) = delete;
    SetupApiDeviceList& operator=(const SetupApiDeviceList&) = delete;

    bool hasDevice(unsigned index) override
    {
        SP_DEVINFO_DATA device;
        return deviceAt(index, device);
    }

    IdsRead readIds(unsigned index, IdProperty property) override
    {
        SP_DEVINFO_DATA device;
        if (!deviceAt(index, device))
            return {};
        return GetDeviceMultiSz(_list, device, SetupApiProperty(property));
    }

    std::optional<std::wstring> instanceId(unsigned index) override
    {
        SP_DEVINFO_DATA device;
        if (!deviceAt(index, device))
            return std::nullopt;
        return instanceIdOf(device);
    }

    bool open(const std::wstring& instanceId) override
    {
        return SetupDiOpenDeviceInfoW(_list, instanceId.c_str(), nullptr, 0, nullptr) != FALSE;
    }

    RemoveResult remove(unsigned index) override
    {
        SP_DEVINFO_DATA device;
        if (!deviceAt(index, device) || !instanceIdOf(device))
            return RemoveResult::Skipped;
        return RemoveDevice(device);
    }

private:
    bool deviceAt(unsigned index, SP_DEVINFO_DATA& device)
    {
        // The record is reset and sized on each call; false past the last device ends the callers'
        // index loops.
        device = {};
        device.cbSize = sizeof(device);
        return SetupDiEnumDeviceInfo(_list, index, &device) != FALSE;
    }

    std::optional<std::wstring> instanceIdOf(const SP_DEVINFO_DATA& device)
    {
        wchar_t id[kInstanceIdChars]{};
        if (CM_Get_Device_ID_ExW(device.DevInst, id, kInstanceIdChars, 0, _machine) != CR_SUCCESS)
            return std::nullopt;
        return std::wstring(id);
    }

    RemoveResult RemoveDevice(SP_DEVINFO_DATA& device)
    {
        SP_REMOVEDEVICE_PARAMS params{};
        params.ClassInstallHeader.cbSize = sizeof(SP_CLASSINSTALL_HEADER);
        params.ClassInstallHeader.InstallFunction = DIF_REMOVE;
        // DI_REMOVEDEVICE_GLOBAL removes the device from every hardware profile, so HwProfile
        // stays 0.
        params.Scope = DI_REMOVEDEVICE_GLOBAL;
        params.HwProfile = 0;
        if (!SetupDiSetClassInstallParamsW(_list, &device, &params.ClassInstallHeader, sizeof(params)) ||
            !SetupDiCallClassInstaller(DIF_REMOVE, _list, &device))
            return RemoveResult::Failed;
        SP_DEVINSTALL_PARAMS_W install{};
        install.cbSize = sizeof(install);
        // Restart flags are read only after a successful removal; when the install parameters
        // cannot be read, the result is plain Removed.
        if (SetupDiGetDeviceInstallParamsW(_list, &device, &install) &&
            (install.Flags & (DI_NEEDREBOOT | DI_NEEDRESTART)) != 0)
            return RemoveResult::RemovedRestart;
        return RemoveResult::Removed;
    }

    HDEVINFO _list;
    HMACHINE _machine;
};

// Takes the list over, with the machine handle its details name; null when they cannot
// be read.
std::unique_ptr<DeviceList> AdoptList(HDEVINFO list)
{
    // A list whose details cannot be read is destroyed here, since no owner takes it.
    if (list == INVALID_HANDLE_VALUE)
        return nullptr;
    SP_DEVINFO_LIST_DETAIL_DATA_W detail{};
    detail.cbSize = sizeof(detail);
    if (!SetupDiGetDeviceInfoListDetailW(list, &detail)) {
        SetupDiDestroyDeviceInfoList(list);
        return nullptr;
    }
    return std::make_unique<SetupApiDeviceList>(list, detail.RemoteMachineHandle);
}

} // namespace

std::unique_ptr<DeviceList> SetupApiDeviceSetup::presentDevices(const GUID* classGuid)
{
    // With a null classGuid, DIGCF_ALLCLASSES is added so that present devices of every class are
    // listed.
    const DWORD flags = DIGCF_PRESENT | (classGuid ? 0 : DIGCF_ALLCLASSES);
    return AdoptList(SetupDiGetClassDevsExW(classGuid, nullptr, nullptr, flags, nullptr, nullptr, nullptr));
}

std::unique_ptr<DeviceList> SetupApiDeviceSetup::emptyList(const GUID* classGuid)
{
    return AdoptList(SetupDiCreateDeviceInfoListExW(classGuid, nullptr, nullptr, nullptr));
}

ClassLookup SetupApiDeviceSetup::classByName(const std::wstring& className)
{
    ClassLookup lookup;
    DWORD count = 0;
    // There is room for one GUID. A name shared by several classes fails with
    // ERROR_INSUFFICIENT_BUFFER yet still counts, since count then says how many classes there
    // are. Any other error leaves the status Failed.
    if (!SetupDiClassGuidsFromNameExW(className.c_str(), &lookup.guid, 1, &count, nullptr, nullptr) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return lookup;
    lookup.status = count == 0 ? ClassLookup::Status::NoClass : ClassLookup::Status::Found;
    return lookup;
}

std::optional<InfClass> SetupApiDeviceSetup::infClass(const std::wstring& infPath)
{
    InfClass result{};
    wchar_t name[MAX_CLASS_NAME_LEN]{};
    if (!SetupDiGetINFClassW(infPath.c_str(), &result.guid, name, MAX_CLASS_NAME_LEN, nullptr))
        return std::nullopt;
    result.name = name;
    return result;
}

bool SetupApiDeviceSetup::createRootDevice(const InfClass& infClass, const std::wstring& hardwareId)
{
    // This private list is destroyed at the end whether or not creation succeeds.
    HDEVINFO list = SetupDiCreateDeviceInfoList(&infClass.guid, nullptr);
    if (list == INVALID_HANDLE_VALUE)
        return false;
    // A one-entry id list: the id, its terminator and the empty entry that ends the list.
    std::vector<wchar_t> ids(hardwareId.begin(), hardwareId.end());
    // For "ROOT\X", 6 characters, ids holds 8 characters and 16 bytes are passed.
    ids.resize(hardwareId.size() + 2, L'\0');
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    // Each step runs only if the previous one succeeded; DICD_GENERATE_ID has a unique instance id
    // generated from infClass.name.
    const bool created =
        SetupDiCreateDeviceInfoW(list, infClass.name.c_str(), &infClass.guid, nullptr, nullptr, DICD_GENERATE_ID,
                                 &device) &&
        SetupDiSetDeviceRegistryPropertyW(list, &device, SPDRP_HARDWAREID, reinterpret_cast<const BYTE*>(ids.data()),
                                          static_cast<DWORD>(ids.size() * sizeof(wchar_t))) &&
        SetupDiCallClassInstaller(DIF_REGISTERDEVICE, list, &device);
    SetupDiDestroyDeviceInfoList(list);
    return created;
}

UpdateResult SetupApiDeviceSetup::updateDriver(const std::wstring& hardwareId, const std::wstring& infPath)
{
    // From the system folder only: the program runs with installation rights, so a
    // newdev.dll planted beside it must not be loaded.
    HMODULE newdev = LoadLibraryExW(L"newdev.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!newdev)
        return UpdateResult::Failed;
    using UpdateFunction = BOOL(WINAPI*)(HWND, LPCWSTR, LPCWSTR, DWORD, PBOOL);
    const auto update = reinterpret_cast<UpdateFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(newdev, "UpdateDriverForPlugAndPlayDevicesW")));
    UpdateResult result = UpdateResult::Failed;
    if (update) {
        BOOL restart = FALSE;
        // INSTALLFLAG_FORCE installs the INF's driver even when the current one is a better match;
        // restart tells whether Windows asks for one.
        if (update(nullptr, hardwareId.c_str(), infPath.c_str(), INSTALLFLAG_FORCE, &restart))
            result = restart ? UpdateResult::UpdatedRestart : UpdateResult::Updated;
    }
    // The library is freed on every path after loading, also when the function was not found.
    FreeLibrary(newdev);
    return result;
}
