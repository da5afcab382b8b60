/*
 * Dispatches one installer run: below kOsVersion64, or with an unsplittable line, it reports done
 * without acting; otherwise the command word picks install or uninstall.
 */
#include "installer_entry.h"

#include "command_line.h"
#include "exit_code.h"
#include "install_device.h"
#include "os_version.h"
#include "remove_matching_devices.h"

int RunInstaller(const std::optional<std::vector<std::wstring>>& args, int osVersionCode, DeviceSetup& setup)
{
    if (osVersionCode < kOsVersion64 || !args)
        return kExitDone;
    switch (ParseCommand(*args)) {
    case Command::Install: return InstallDevice(*args, setup);
    case Command::Uninstall: {
        bool restartNeeded = false;
        const int result = RemoveMatchingDevices(*args, setup, restartNeeded);
        // A restart request only raises a done result to kExitRestart; a failure stays -1.
        return (result == kExitDone && restartNeeded) ? kExitRestart : result;
    }
    case Command::None: break;
    }
    return kExitDone;
}
