#pragma once

#include "device_setup.h"

#include <optional>
#include <string>
#include <vector>

// One run of the installer: args is the split command line (nothing when it could not be
// split), osVersionCode the running system's code. Answers the exit code.
int RunInstaller(const std::optional<std::vector<std::wstring>>& args, int osVersionCode, DeviceSetup& setup);
