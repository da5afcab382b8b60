/*
 * Thin adapters that turn COM method arguments into calls on the network tools, service control,
 * firewall, IP Helper, launcher, touch counter and display manager objects passed in. Most hand
 * the answer straight back. The firewall group also mirrors the HRESULT into an out flag through
 * ReportFirewall. The NIC pair rebinds TCP/IP afterwards, and the display call maps its two
 * outcomes onto 0 or -1.
 */
#include "vexautl_operations.h"

#include "log_channels.h"

#include <iphlpapi.h>

namespace vexautl {

namespace {

constexpr const char* kLaunchPrefix = "CVEXAUTL_ENSVA::LaunchNetworkProjectionInteractive()";

// Passes the HRESULT through untouched, so the COM caller sees the firewall's own code even when
// `out` is null and nothing is written; S_FALSE gives 0.
HRESULT ReportFirewall(HRESULT result, long* out)
{
    if (out != nullptr) {
        *out = result == S_OK ? 1 : 0;
    }
    return result;
}

} // namespace

long SetIP(CRQD2Tools& tools, unsigned long ip, unsigned long subnet, long dhcp)
{
    // The cast keeps the long's bit pattern, so a dhcp of -1 arrives as 0xFFFFFFFF.
    return tools.NetSet().SetIP(DottedDecimal(ip), DottedDecimal(subnet), static_cast<DWORD>(dhcp));
}

long RefreshTcpip(CRQD2Tools& tools)
{
    return tools.NetSet().RefreshTcpip();
}

long GetPnPIDFromGUID(CRQD2Tools& tools, const std::string& guid)
{
    return tools.NetSet().GetPnPIDFromGUID(guid);
}

long SCStartService(CRQD2Tools& tools, const std::string& serviceName, long enumDependents)
{
    return tools.ServiceControl().Start(serviceName, enumDependents);
}

long SCStopService(CRQD2Tools& tools, const std::string& serviceName, long enumDependents)
{
    return tools.ServiceControl().Stop(serviceName, enumDependents);
}

long SCIsServiceActiveWIN32(CRQD2Tools& tools, const std::string& serviceName)
{
    return tools.ServiceControl().IsActiveWin32(serviceName);
}

long SCIsServiceActiveDRIVER(CRQD2Tools& tools, const std::string& serviceName)
{
    return tools.ServiceControl().IsActiveDriver(serviceName);
}

long DeviceEnableDisable(CRQD2Tools& tools, const std::string& netCfgInstanceId)
{
    return tools.RestartDevice(netCfgInstanceId);
}

long DeviceEnable(CRQD2Tools& tools, const std::string& netCfgInstanceId)
{
    return tools.SetDeviceState(true, netCfgInstanceId);
}

long DeviceDisable(CRQD2Tools& tools, const std::string& netCfgInstanceId)
{
    return tools.SetDeviceState(false, netCfgInstanceId);
}

long InitializeNIC(CRQD2Tools& tools, const std::string& backupKey)
{
    const long result = tools.NetSet().InitializeNIC(backupKey);
    // The rebind's own answer is dropped, so only InitializeNIC's result reaches the caller.
    tools.NetSet().RefreshTcpip();
    return result;
}

long UnInitializeNIC(CRQD2Tools& tools, const std::string& backupKey)
{
    const long result = tools.NetSet().UnInitializeNIC(backupKey);
    tools.NetSet().RefreshTcpip();
    return result;
}

HRESULT FWOn(CFirewallControl& firewall, long on, long* out)
{
    return ReportFirewall(on != 0 ? firewall.FirewallOn() : firewall.FirewallOff(), out);
}

HRESULT FWApp(CFirewallControl& firewall, const std::wstring& appPath, const std::wstring& displayName, long add,
              long* out)
{
    return ReportFirewall(add != 0 ? firewall.AddApp(appPath, displayName) : firewall.RemoveApp(appPath), out);
}

HRESULT FWAppEnable(CFirewallControl& firewall, const std::wstring& appPath, long enable, long* out)
{
    return ReportFirewall(firewall.SetAppEnabled(appPath, enable != 0), out);
}

HRESULT FWExceptionsNotAllow(CFirewallControl& firewall, long notAllow, long* out)
{
    return ReportFirewall(firewall.SetExceptionsNotAllowed(notAllow != 0), out);
}

long AddIPAddressSV(long ipAddress, long ipMask, long interfaceIndex, unsigned long* nteContext,
                    unsigned long* nteInstance)
{
    // The address and mask bits pass through unchanged. AddIPAddress fills the context that
    // DeleteIPAddressSV later takes to remove the same address.
    return static_cast<long>(AddIPAddress(static_cast<IPAddr>(ipAddress), static_cast<IPMask>(ipMask),
                                          static_cast<DWORD>(interfaceIndex), nteContext, nteInstance));
}

long DeleteIPAddressSV(unsigned long nteContext)
{
    return static_cast<long>(DeleteIPAddress(nteContext));
}

std::string NetworkProjectionProgramPath(const std::string& installPath)
{
    // find_last_not_of gives the index of the last non-backslash, so "C:\App\\" keeps six
    // characters, "C:\App". An empty or all-backslash path yields npos, and npos + 1 wraps to 0,
    // leaving just "\KRV_DRNI.exe".
    return installPath.substr(0, installPath.find_last_not_of('\\') + 1) + "\\KRV_DRNI.exe";
}

HRESULT LaunchNetworkProjectionInteractive(ApplicationStarter& starter, const std::string* installPath,
                                           const std::string* parameters)
{
    CLogManager& log = Log(LogChannel::PRJCONTROL_LOG);
    log.LogPrintf("%s. %d. start", kLaunchPrefix, 832);
    // Both the null-argument case and the failed-start case return S_FALSE, so only the log's end
    // lines tell them apart.
    if (installPath == nullptr || parameters == nullptr) {
        log.LogPrintf("%s. %d. end(0)", kLaunchPrefix, 867);
        return S_FALSE;
    }
    const std::string program = NetworkProjectionProgramPath(*installPath);
    log.LogPrintf("%s. %d. Run(%s, %s, %s)", kLaunchPrefix, 904, program.c_str(), parameters->c_str(),
                  installPath->c_str());
    if (!starter.RunApplication(program, *parameters, *installPath)) {
        log.LogPrintf("%s. %d. end(0)", kLaunchPrefix, 910);
        return S_FALSE;
    }
    log.LogPrintf("%s. %d. end(1)", kLaunchPrefix, 915);
    return S_OK;
}

long EnumZelvoTouchDevice(CZelvoTouchDevice& touch, bool reset)
{
    return touch.CountZelvoTouchDevice(reset);
}

void EnableIndirectDisplayAdapter(CIndirectDisplayMgr& display, bool enable, long* retVal, long* retChangeDisplay)
{
    // Starts at 0, so unless EnableDisplayAdapter stores a nonzero value the caller is told -1.
    unsigned char changed = 0;
    const bool found = display.EnableDisplayAdapter(enable, false, &changed);
    if (retVal != nullptr) {
        *retVal = found ? 0 : -1;
    }
    if (retChangeDisplay != nullptr) {
        *retChangeDisplay = changed != 0 ? 0 : -1;
    }
}

} // namespace vexautl
