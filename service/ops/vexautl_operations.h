#pragma once

// The work behind the COM methods of IVEXAUTL_ENSVA, one function per working method.
// Text arguments arrive already taken out of their VARIANTs (short and long texts as ANSI,
// wide texts as UTF-16); the caller has checked for the tool holder where a method needs
// it. Each function answers the method's out value, or the method's HRESULT where the
// method returns the operation's result.

#include "display/indirect_display_mgr.h"
#include "firewall/firewall_control.h"
#include "launch/application_starter.h"
#include "network/rqd2_tools.h"
#include "touch/zelvo_touch_device.h"

#include <string>

namespace vexautl {

long SetIP(CRQD2Tools& tools, unsigned long ip, unsigned long subnet, long dhcp);
long RefreshTcpip(CRQD2Tools& tools);
long GetPnPIDFromGUID(CRQD2Tools& tools, const std::string& guid);
long SCStartService(CRQD2Tools& tools, const std::string& serviceName, long enumDependents);
long SCStopService(CRQD2Tools& tools, const std::string& serviceName, long enumDependents);
long SCIsServiceActiveWIN32(CRQD2Tools& tools, const std::string& serviceName);
long SCIsServiceActiveDRIVER(CRQD2Tools& tools, const std::string& serviceName);
long DeviceEnableDisable(CRQD2Tools& tools, const std::string& netCfgInstanceId);
long DeviceEnable(CRQD2Tools& tools, const std::string& netCfgInstanceId);
long DeviceDisable(CRQD2Tools& tools, const std::string& netCfgInstanceId);
// Each rebinds TCP/IP afterwards, whatever the first step answered.
long InitializeNIC(CRQD2Tools& tools, const std::string& backupKey);
long UnInitializeNIC(CRQD2Tools& tools, const std::string& backupKey);

// The firewall methods set `out` to 1 only when the operation returned exactly S_OK.
HRESULT FWOn(CFirewallControl& firewall, long on, long* out);
HRESULT FWApp(CFirewallControl& firewall, const std::wstring& appPath, const std::wstring& displayName, long add,
              long* out);
HRESULT FWAppEnable(CFirewallControl& firewall, const std::wstring& appPath, long enable, long* out);
HRESULT FWExceptionsNotAllow(CFirewallControl& firewall, long notAllow, long* out);

// The IP Helper's AddIPAddress and DeleteIPAddress; the answer is their Windows error code.
long AddIPAddressSV(long ipAddress, long ipMask, long interfaceIndex, unsigned long* nteContext,
                    unsigned long* nteInstance);
long DeleteIPAddressSV(unsigned long nteContext);

// Starts "KRV_DRNI.exe" of the install folder with the system account's rights. A null
// text is an argument that could not be taken; S_OK started, S_FALSE not.
HRESULT LaunchNetworkProjectionInteractive(ApplicationStarter& starter, const std::string* installPath,
                                           const std::string* parameters);

long EnumZelvoTouchDevice(CZelvoTouchDevice& touch, bool reset);

// `retVal` 0 adapter found, else -1; `retChangeDisplay` 0 state changed, else -1.
void EnableIndirectDisplayAdapter(CIndirectDisplayMgr& display, bool enable, long* retVal, long* retChangeDisplay);

// The program path of the network projection program for an install folder: the folder
// without its trailing backslashes; leading ones stay, so a UNC path (\\server\share) keeps its form.
std::string NetworkProjectionProgramPath(const std::string& installPath);

} // namespace vexautl
