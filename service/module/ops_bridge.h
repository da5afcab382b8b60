/*
 * Declares the one object that implements both the module's operation interface and the COM
 * object's. Through it the run loop and the COM calls share a single ServiceOperations and a
 * single tool holder. The module creates the holder just before its message loop and releases it
 * just after.
 */
#pragma once

#include "module_operations.h"
#include "com_operations.h"
#include "service_operations.h"
#include "vexautl_operations.h"

#include <memory>

// The service's operations as the module and the COM object reach them. Holds the tool
// holder while the run loop runs.
class COpsBridge final : public IModuleOperations, public IComOperations {
public:
    COpsBridge();
    ~COpsBridge() override;

    // IModuleOperations overrides, called by CServiceModule from its run loop, control handler and
    // watcher thread.
    void CreateTools() override;
    void ReleaseTools() override;
    bool HasTools() override;
    void DeviceCheck(DWORD eventType, void* eventData) override;
    void WombelDeviceCheck(DWORD eventType, void* eventData) override;
    DWORD RunWatcher(const std::atomic<unsigned char>& stop) override;

    // IComOperations overrides, reached by the COM object's calls.
    long SetIP(unsigned long ip, unsigned long subnet, long dhcp) override;
    long RefreshTcpip() override;
    long GetPnPIDFromGUID(const std::string& guid) override;
    long SCStartService(const std::string& serviceName, long enumDependents) override;
    long SCStopService(const std::string& serviceName, long enumDependents) override;
    long SCIsServiceActiveWIN32(const std::string& serviceName) override;
    long SCIsServiceActiveDRIVER(const std::string& serviceName) override;
    long DeviceEnableDisable(const std::string& netCfgInstanceId) override;
    long DeviceEnable(const std::string& netCfgInstanceId) override;
    long DeviceDisable(const std::string& netCfgInstanceId) override;
    long InitializeNIC(const std::string& backupKey) override;
    long UnInitializeNIC(const std::string& backupKey) override;
    HRESULT FWOn(long on, long* out) override;
    HRESULT FWApp(const std::wstring& appPath, const std::wstring& displayName, long add, long* out) override;
    HRESULT FWAppEnable(const std::wstring& appPath, long enable, long* out) override;
    HRESULT FWExceptionsNotAllow(long notAllow, long* out) override;
    long AddIPAddressSV(long ipAddress, long ipMask, long interfaceIndex, unsigned long* nteContext,
                        unsigned long* nteInstance) override;
    long DeleteIPAddressSV(unsigned long nteContext) override;
    HRESULT LaunchNetworkProjectionInteractive(const std::string* installPath, const std::string* parameters) override;
    long EnumZelvoTouchDevice(bool reset) override;
    void EnableIndirectDisplayAdapter(bool enable, long* retVal, long* retChangeDisplay) override;

private:
    // Supplies the device checks, watcher, firewall, launcher, touch-device and indirect-display
    // objects for the bridge's whole lifetime.
    ServiceOperations m_operations;
    // Empty outside CreateTools..ReleaseTools and after a failed allocation; the tools-based
    // forwarders dereference it without a check.
    std::unique_ptr<CRQD2Tools> m_tools;
};
