/*
 * Forwards each module and COM operation either to ServiceOperations or to the vexautl functions.
 * Those functions receive the tool holder or one of the helper objects that ServiceOperations
 * supplies. The tool holder exists only from CreateTools to ReleaseTools, and every tools-based
 * forwarder dereferences it. The firewall, launcher, touch-device and indirect-display calls fetch
 * their object from m_operations on each call. The two IP address calls use neither.
 */
#include "ops_bridge.h"

#include <new>

COpsBridge::COpsBridge() = default;

COpsBridge::~COpsBridge() = default;

void COpsBridge::CreateTools()
{
    try {
        // An allocation failure leaves the holder empty instead of escaping, so HasTools reports
        // false afterwards.
        m_tools = m_operations.CreateTools();
    } catch (const std::bad_alloc&) {
        m_tools.reset();
    }
}

void COpsBridge::ReleaseTools()
{
    m_tools.reset();
}

bool COpsBridge::HasTools()
{
    return m_tools != nullptr;
}

// Both checks reach the same DeviceChecks object; the module calls DeviceCheck before
// WombelDeviceCheck for each device event.
void COpsBridge::DeviceCheck(DWORD eventType, void* eventData)
{
    m_operations.DeviceChecks().DeviceCheck(eventType, eventData, nullptr);
}

void COpsBridge::WombelDeviceCheck(DWORD eventType, void* eventData)
{
    m_operations.DeviceChecks().WombelDeviceCheck(eventType, eventData, nullptr);
}

DWORD COpsBridge::RunWatcher(const std::atomic<unsigned char>& stop)
{
    // Builds a fresh watcher bound to the module's stop flag and runs it on the calling thread,
    // the module's watcher thread; the returned value becomes that thread's exit code.
    return m_operations.CreateIddWatcher(stop).Run();
}

// Precondition: HasTools is true, because the holder is dereferenced unchecked; the same holds for
// every forwarder from here down to UnInitializeNIC.
long COpsBridge::SetIP(unsigned long ip, unsigned long subnet, long dhcp)
{
    return vexautl::SetIP(*m_tools, ip, subnet, dhcp);
}

long COpsBridge::RefreshTcpip()
{
    return vexautl::RefreshTcpip(*m_tools);
}

long COpsBridge::GetPnPIDFromGUID(const std::string& guid)
{
    return vexautl::GetPnPIDFromGUID(*m_tools, guid);
}

long COpsBridge::SCStartService(const std::string& serviceName, long enumDependents)
{
    return vexautl::SCStartService(*m_tools, serviceName, enumDependents);
}

long COpsBridge::SCStopService(const std::string& serviceName, long enumDependents)
{
    return vexautl::SCStopService(*m_tools, serviceName, enumDependents);
}

long COpsBridge::SCIsServiceActiveWIN32(const std::string& serviceName)
{
    return vexautl::SCIsServiceActiveWIN32(*m_tools, serviceName);
}

long COpsBridge::SCIsServiceActiveDRIVER(const std::string& serviceName)
{
    return vexautl::SCIsServiceActiveDRIVER(*m_tools, serviceName);
}

long COpsBridge::DeviceEnableDisable(const std::string& netCfgInstanceId)
{
    return vexautl::DeviceEnableDisable(*m_tools, netCfgInstanceId);
}

long COpsBridge::DeviceEnable(const std::string& netCfgInstanceId)
{
    return vexautl::DeviceEnable(*m_tools, netCfgInstanceId);
}

long COpsBridge::DeviceDisable(const std::string& netCfgInstanceId)
{
    return vexautl::DeviceDisable(*m_tools, netCfgInstanceId);
}

long COpsBridge::InitializeNIC(const std::string& backupKey)
{
    return vexautl::InitializeNIC(*m_tools, backupKey);
}

long COpsBridge::UnInitializeNIC(const std::string& backupKey)
{
    return vexautl::UnInitializeNIC(*m_tools, backupKey);
}

HRESULT COpsBridge::FWOn(long on, long* out)
{
    // The four firewall calls take their object from m_operations and need no tool holder, so they
    // work before CreateTools and after ReleaseTools.
    return vexautl::FWOn(m_operations.Firewall(), on, out);
}

HRESULT COpsBridge::FWApp(const std::wstring& appPath, const std::wstring& displayName, long add, long* out)
{
    return vexautl::FWApp(m_operations.Firewall(), appPath, displayName, add, out);
}

HRESULT COpsBridge::FWAppEnable(const std::wstring& appPath, long enable, long* out)
{
    return vexautl::FWAppEnable(m_operations.Firewall(), appPath, enable, out);
}

HRESULT COpsBridge::FWExceptionsNotAllow(long notAllow, long* out)
{
    return vexautl::FWExceptionsNotAllow(m_operations.Firewall(), notAllow, out);
}

long COpsBridge::AddIPAddressSV(long ipAddress, long ipMask, long interfaceIndex, unsigned long* nteContext,
                                unsigned long* nteInstance)
{
    // Uses neither the tool holder nor m_operations.
    return vexautl::AddIPAddressSV(ipAddress, ipMask, interfaceIndex, nteContext, nteInstance);
}

long COpsBridge::DeleteIPAddressSV(unsigned long nteContext)
{
    return vexautl::DeleteIPAddressSV(nteContext);
}

HRESULT COpsBridge::LaunchNetworkProjectionInteractive(const std::string* installPath, const std::string* parameters)
{
    return vexautl::LaunchNetworkProjectionInteractive(m_operations.Launcher(), installPath, parameters);
}

long COpsBridge::EnumZelvoTouchDevice(bool reset)
{
    return vexautl::EnumZelvoTouchDevice(m_operations.TouchDevice(), reset);
}

void COpsBridge::EnableIndirectDisplayAdapter(bool enable, long* retVal, long* retChangeDisplay)
{
    // Gives no result of its own; the outcome comes back only through retVal and retChangeDisplay.
    vexautl::EnableIndirectDisplayAdapter(m_operations.IndirectDisplay(), enable, retVal, retChangeDisplay);
}
