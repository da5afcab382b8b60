#pragma once

#include "device_setup.h"

// DeviceSetup over SetupAPI and the Configuration Manager on the local machine, with
// newdev's driver update looked up at run time.
class SetupApiDeviceSetup final : public DeviceSetup {
public:
    std::unique_ptr<DeviceList> presentDevices(const GUID* classGuid) override;
    std::unique_ptr<DeviceList> emptyList(const GUID* classGuid) override;
    ClassLookup classByName(const std::wstring& className) override;
    std::optional<InfClass> infClass(const std::wstring& infPath) override;
    bool createRootDevice(const InfClass& infClass, const std::wstring& hardwareId) override;
    UpdateResult updateDriver(const std::wstring& hardwareId, const std::wstring& infPath) override;
};
