#pragma once

#include "devices/device_installer.h"

#include <string>

// Counts the maker's touch-screen HID collections and, on request, resets each one.
class CZelvoTouchDevice {
public:
    static constexpr const char* kTouchUsage = "E_UP:000D_U:0004";

    explicit CZelvoTouchDevice(DeviceInstaller& devices);

    // The number of matching devices; with `reset`, each is disabled and enabled again.
    long CountZelvoTouchDevice(bool reset);

    // "HID\VID" + vendor id + "_PID" + product id, in upper-case hexadecimal.
    static std::string ProductText();

private:
    DeviceInstaller& m_devices;
};
