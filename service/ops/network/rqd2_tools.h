#pragma once

#include "devices/device_installer.h"
#include "network/registry_access.h"
#include "network/zv_net_set.h"
#include "scm/service_control.h"

// The tool holder of the service's COM methods: the selected adapter's settings, service
// control, and the enabling and disabling of network adapters by NetCfgInstanceID.
class CRQD2Tools {
public:
    struct Facilities {
        RegistryAccess& registry;
        TcpipBindings& bindings;
        ServiceManager& services;
        DeviceInstaller& devices;
    };

    explicit CRQD2Tools(const Facilities& facilities, CServiceControl::Sleeper sleep = &::Sleep);
    virtual ~CRQD2Tools() = default;

    // Every present network adapter with that id gets the state change; 0 only when the
    // device list cannot be obtained.
    long SetDeviceState(bool enable, const std::string& netCfgInstanceId);
    // Disables, then enables; the answer is the enabling's.
    long RestartDevice(const std::string& netCfgInstanceId);

    CZV_NetSet& NetSet() { return m_netSet; }
    CServiceControl& ServiceControl() { return m_serviceControl; }

private:
    CZV_NetSet m_netSet;
    CServiceControl m_serviceControl;
    RegistryAccess& m_registry;
    DeviceInstaller& m_devices;
};
