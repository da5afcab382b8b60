#pragma once

#include "arrival/device_arrival.h"
#include "display/idd_watcher.h"
#include "display/indirect_display_mgr.h"
#include "firewall/firewall_control.h"
#include "launch/program_launcher.h"
#include "network/rqd2_tools.h"
#include "touch/zelvo_touch_device.h"

#include <memory>

// The service's operations over the real Windows facilities, made once per process on
// its first thread (the firewall component initialises COM there).
class ServiceOperations {
public:
    ServiceOperations();
    ~ServiceOperations();
    ServiceOperations(const ServiceOperations&) = delete;
    ServiceOperations& operator=(const ServiceOperations&) = delete;

    ProgramLauncher& Launcher() { return *m_launcher; }
    DeviceArrivalChecks& DeviceChecks() { return *m_deviceChecks; }
    CFirewallControl& Firewall() { return *m_firewall; }
    CIndirectDisplayMgr& IndirectDisplay() { return *m_display; }
    CZelvoTouchDevice& TouchDevice() { return *m_touch; }

    // A new tool holder for the run loop (selection empty).
    std::unique_ptr<CRQD2Tools> CreateTools();
    // The watcher's routine over the display manager and the module's stop flag.
    IddWatcher CreateIddWatcher(const std::atomic<unsigned char>& stop);

private:
    std::unique_ptr<LaunchPlatform> m_launchPlatform;
    std::unique_ptr<TrustVerifier> m_trust;
    std::unique_ptr<DeviceArrivalSystem> m_arrivalSystem;
    std::unique_ptr<DeviceInstaller> m_devices;
    std::unique_ptr<MutexProbe> m_mutexes;
    std::unique_ptr<RegistryAccess> m_registry;
    std::unique_ptr<TcpipBindings> m_bindings;
    std::unique_ptr<ServiceManager> m_services;
    std::unique_ptr<ProgramLauncher> m_launcher;
    std::unique_ptr<DeviceArrivalChecks> m_deviceChecks;
    std::unique_ptr<CFirewallControl> m_firewall;
    std::unique_ptr<CIndirectDisplayMgr> m_display;
    std::unique_ptr<CZelvoTouchDevice> m_touch;
};
