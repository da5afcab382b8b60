#pragma once

#include <windows.h>

#include <string>

// The work behind the COM methods, one operation per working method. Text arguments have
// been taken out of their VARIANTs already, and the object has checked for the tool holder
// where a method needs it. Answers are the methods' out values, or their HRESULTs where a
// method returns its operation's result.
class IComOperations {
public:
    virtual ~IComOperations() = default;

    // The tool holder exists (it lives while the run loop runs).
    virtual bool HasTools() = 0;

    virtual long SetIP(unsigned long ip, unsigned long subnet, long dhcp) = 0;
    virtual long RefreshTcpip() = 0;
    virtual long GetPnPIDFromGUID(const std::string& guid) = 0;
    virtual long SCStartService(const std::string& serviceName, long enumDependents) = 0;
    virtual long SCStopService(const std::string& serviceName, long enumDependents) = 0;
    virtual long SCIsServiceActiveWIN32(const std::string& serviceName) = 0;
    virtual long SCIsServiceActiveDRIVER(const std::string& serviceName) = 0;
    virtual long DeviceEnableDisable(const std::string& netCfgInstanceId) = 0;
    virtual long DeviceEnable(const std::string& netCfgInstanceId) = 0;
    virtual long DeviceDisable(const std::string& netCfgInstanceId) = 0;
    // Each rebinds TCP/IP afterwards; the answer is the first step's.
    virtual long InitializeNIC(const std::string& backupKey) = 0;
    virtual long UnInitializeNIC(const std::string& backupKey) = 0;

    // `out` 1 only when the operation answered exactly S_OK.
    virtual HRESULT FWOn(long on, long* out) = 0;
    virtual HRESULT FWApp(const std::wstring& appPath, const std::wstring& displayName, long add, long* out) = 0;
    virtual HRESULT FWAppEnable(const std::wstring& appPath, long enable, long* out) = 0;
    virtual HRESULT FWExceptionsNotAllow(long notAllow, long* out) = 0;

    virtual long AddIPAddressSV(long ipAddress, long ipMask, long interfaceIndex, unsigned long* nteContext,
                                unsigned long* nteInstance) = 0;
    virtual long DeleteIPAddressSV(unsigned long nteContext) = 0;

    // A null text is an argument that could not be taken; S_OK started, S_FALSE not.
    virtual HRESULT LaunchNetworkProjectionInteractive(const std::string* installPath,
                                                       const std::string* parameters) = 0;
    virtual long EnumZelvoTouchDevice(bool reset) = 0;
    virtual void EnableIndirectDisplayAdapter(bool enable, long* retVal, long* retChangeDisplay) = 0;
};
