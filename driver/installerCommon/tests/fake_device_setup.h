#pragma once

#include "device_setup.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

struct FakeDevice {
    std::wstring instanceId;
    GUID classGuid{};
    std::optional<std::vector<std::wstring>> hardwareIds; // none: the device has no such property
    std::optional<std::vector<std::wstring>> compatibleIds;
    bool present = true;
    bool hardwareIdsUnreadable = false;
    bool instanceIdUnreadable = false;
    RemoveResult removal = RemoveResult::Removed; // what removing it answers
    bool removed = false;
};

// A device set in memory that records what the installer did to it. A removed device
// stays in the lists it was in, as with SetupAPI.
class FakeDeviceSetup final : public DeviceSetup {
public:
    enum class ListKind { None, Present, Empty };

    std::vector<FakeDevice> devices;
    std::map<std::wstring, GUID> classes;
    std::optional<InfClass> infClassAnswer;
    bool classLookupFails = false;
    bool listFails = false;
    bool createFails = false;
    UpdateResult updateAnswer = UpdateResult::Updated;

    struct Update {
        std::wstring hardwareId;
        std::wstring infPath;
    };
    std::vector<Update> updates;
    std::vector<std::wstring> removedIds; // in the order of removal
    std::vector<std::wstring> createdIds;
    ListKind listKind = ListKind::None;
    std::optional<GUID> listClass; // the class of the last list
    unsigned idReads = 0;          // hardware, compatible and instance id reads

    std::unique_ptr<DeviceList> presentDevices(const GUID* classGuid) override;
    std::unique_ptr<DeviceList> emptyList(const GUID* classGuid) override;
    ClassLookup classByName(const std::wstring& className) override;
    std::optional<InfClass> infClass(const std::wstring& infPath) override;
    bool createRootDevice(const InfClass& infClass, const std::wstring& hardwareId) override;
    UpdateResult updateDriver(const std::wstring& hardwareId, const std::wstring& infPath) override;

private:
    std::unique_ptr<DeviceList> makeList(const GUID* classGuid, bool withPresent);
};

GUID TestGuid(unsigned char tag);
