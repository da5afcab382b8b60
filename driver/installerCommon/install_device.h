#pragma once

#include "device_setup.h"

#include <string>
#include <vector>

// A hardware id must fit in 256 characters with its terminator.
constexpr std::size_t kMaxHardwareIdLength = 255;

// -install: args are the program path, the command, the INF path and the hardware id.
// Updates the driver of the present devices that carry the id, or first creates a root
// device of the INF's class with that id when none does. Answers 1 (restart needed),
// 0 or -1.
int InstallDevice(const std::vector<std::wstring>& args, DeviceSetup& setup);

// 0 when a present device lists the id (with its letter case) among its hardware ids,
// 1 when none does, -1 when the devices cannot be read.
int FindPresentDeviceByHardwareId(const std::wstring& hardwareId, DeviceSetup& setup);

// Installs the driver of the INF (argument 2) for the hardware id (argument 3).
// Answers 1 (restart needed), 0 or -1.
int UpdateDeviceDriver(const std::vector<std::wstring>& args, DeviceSetup& setup);
