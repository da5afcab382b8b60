#pragma once

#include <windows.h>

#include <atomic>

// What the service module hands to the service's operations: the tool holder's lifetime,
// the device-arrival checks and the display adapter watchdog.
class IModuleOperations {
public:
    virtual ~IModuleOperations() = default;
    // Creates the tool holder; it stays absent when it cannot be created.
    virtual void CreateTools() = 0;
    virtual void ReleaseTools() = 0;
    virtual bool HasTools() = 0;
    // The USB-key check, then the Wombel device check, for one device event.
    virtual void DeviceCheck(DWORD eventType, void* eventData) = 0;
    virtual void WombelDeviceCheck(DWORD eventType, void* eventData) = 0;
    // The watchdog's thread routine; it ends soon after `stop` becomes non-zero.
    virtual DWORD RunWatcher(const std::atomic<unsigned char>& stop) = 0;
};
