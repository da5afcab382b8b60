/*
 * Builds the service's components over real Windows facilities and hands out references to them.
 * The facilities are created first, and the components hold references to the facilities. Members
 * start in their header order, so each reference points at an object that is already built, and
 * they are destroyed in reverse.
 */
#include "service_operations.h"

#include "launch/authenticode_info.h"
#include "util.h"

ServiceOperations::ServiceOperations()
    : m_launchPlatform(CreateWin32LaunchPlatform()),
      m_trust(CreateWin32TrustVerifier()),
      m_arrivalSystem(CreateWin32DeviceArrivalSystem()),
      m_devices(CreateWin32DeviceInstaller()),
      m_mutexes(CreateWin32MutexProbe()),
      m_registry(CreateWin32RegistryAccess()),
      m_bindings(CreateWin32TcpipBindings()),
      m_services(CreateWin32ServiceManager()),
      m_launcher(std::make_unique<ProgramLauncher>(*m_launchPlatform, *m_trust, ExpectedSignerName())),
      m_deviceChecks(
          std::make_unique<DeviceArrivalChecks>(*m_arrivalSystem, *m_launcher, *m_trust, ExpectedSignerName())),
      m_firewall(std::make_unique<CFirewallControl>(CreateWin32FirewallPolicy())),
      m_display(std::make_unique<CIndirectDisplayMgr>(*m_devices, *m_mutexes, CUtil::Is64BitOS())),
      m_touch(std::make_unique<CZelvoTouchDevice>(*m_devices))
{
}

// Defined here, where the component types are complete, so the unique_ptr members can be
// destroyed.
ServiceOperations::~ServiceOperations() = default;

std::unique_ptr<CRQD2Tools> ServiceOperations::CreateTools()
{
    // Each call gives a new tool holder over the same shared registry, bindings, service manager
    // and device installer.
    return std::make_unique<CRQD2Tools>(CRQD2Tools::Facilities{*m_registry, *m_bindings, *m_services, *m_devices});
}

IddWatcher ServiceOperations::CreateIddWatcher(const std::atomic<unsigned char>& stop)
{
    // The watcher sleeps through the Win32 Sleep function.
    return IddWatcher(*m_display, stop, [](unsigned milliseconds) { Sleep(milliseconds); });
}
