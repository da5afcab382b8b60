#pragma once

// The system's device installer as the installer uses it: device lists, device
// properties, device creation and removal, and the driver update. The real one calls
// SetupAPI, the Configuration Manager and newdev; tests use a fake.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class IdProperty { HardwareIds, CompatibleIds };

struct IdsRead {
    enum class Status {
        Ok,
        NoValue, // the device has no such property
        Failed,
    };
    Status status = Status::Failed;
    std::vector<std::wstring> ids;
};

enum class RemoveResult {
    Skipped, // the device's instance id could not be read
    Failed,
    Removed,
    RemovedRestart, // removed, and Windows asked for a restart
};

enum class UpdateResult { Failed, Updated, UpdatedRestart };

struct InfClass {
    GUID guid;
    std::wstring name;
};

struct ClassLookup {
    enum class Status { Found, NoClass, Failed };
    Status status = Status::Failed;
    GUID guid{};
};

// One device list; its devices are addressed by their index in the list.
class DeviceList {
public:
    virtual ~DeviceList() = default;
    virtual bool hasDevice(unsigned index) = 0;
    virtual IdsRead readIds(unsigned index, IdProperty property) = 0;
    virtual std::optional<std::wstring> instanceId(unsigned index) = 0;
    // Adds the device with this instance id, present or not; false when there is no
    // such device or it is of another class than the list's.
    virtual bool open(const std::wstring& instanceId) = 0;
    virtual RemoveResult remove(unsigned index) = 0;
};

class DeviceSetup {
public:
    virtual ~DeviceSetup() = default;
    // The present devices of a class, or of all classes; null on failure.
    virtual std::unique_ptr<DeviceList> presentDevices(const GUID* classGuid) = 0;
    // A list without devices, for a class or for any; null on failure.
    virtual std::unique_ptr<DeviceList> emptyList(const GUID* classGuid) = 0;
    virtual ClassLookup classByName(const std::wstring& className) = 0;
    virtual std::optional<InfClass> infClass(const std::wstring& infPath) = 0;
    // Creates and registers a root-enumerated device of the class whose only hardware
    // id is hardwareId. A registered device stays when a later step fails.
    virtual bool createRootDevice(const InfClass& infClass, const std::wstring& hardwareId) = 0;
    // Installs the INF's driver on every device that carries hardwareId.
    virtual UpdateResult updateDriver(const std::wstring& hardwareId, const std::wstring& infPath) = 0;
};
