#pragma once

#include "device_setup.h"

#include <string>
#include <vector>

// -uninstall: args are the program path, the command, an optional "=" and class name, an
// optional "*" and id patterns. Removes every present device of the class (or of all
// classes) when no pattern follows or "*" does, else the devices that a pattern matches.
// Answers 0 or -1; restartNeeded is set when a removal asks for a restart.
int RemoveMatchingDevices(const std::vector<std::wstring>& args, DeviceSetup& setup, bool& restartNeeded);
