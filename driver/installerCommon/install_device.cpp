/*
 * Carries out -install: the INF path and hardware id come from fixed argument positions, and the
 * present devices are searched for the id. The driver is updated directly when a device carries
 * the id. Otherwise a root device of the INF's class is first created with that id.
 */
#include "install_device.h"

#include "exit_code.h"
#include "inf_path.h"

#include <algorithm>

namespace {

// The INF path (argument 2), resolved; nullopt when it or the hardware id (argument 3) is missing.
std::optional<std::wstring> InfPathArgument(const std::vector<std::wstring>& args)
{
    if (args.size() < 4)
        return std::nullopt;
    return ResolveInfPath(args[2]);
}

} // namespace

int InstallDevice(const std::vector<std::wstring>& args, DeviceSetup& setup)
{
    const auto infPath = InfPathArgument(args);
    if (!infPath)
        return kExitFailure;
    // args[3] exists here, because InfPathArgument already required four arguments.
    const std::wstring& hardwareId = args[3];
    if (hardwareId.size() > kMaxHardwareIdLength)
        return kExitFailure;

    // A failure to read the device list (-1) ends the run before anything is created.
    switch (FindPresentDeviceByHardwareId(hardwareId, setup)) {
    case 0: return UpdateDeviceDriver(args, setup);
    case 1: break;
    default: return kExitFailure;
    }

    const auto infClass = setup.infClass(*infPath);
    if (!infClass || !setup.createRootDevice(*infClass, hardwareId))
        return kExitFailure;
    return UpdateDeviceDriver(args, setup);
}

int FindPresentDeviceByHardwareId(const std::wstring& hardwareId, DeviceSetup& setup)
{
    const auto devices = setup.presentDevices(nullptr);
    if (!devices)
        return -1;
    for (unsigned index = 0; devices->hasDevice(index); ++index) {
        const IdsRead read = devices->readIds(index, IdProperty::HardwareIds);
        if (read.status == IdsRead::Status::NoValue)
            continue;
        if (read.status != IdsRead::Status::Ok)
            return -1;
        // std::find compares whole strings exactly, so an id that differs only in letter case is
        // not found here, unlike the -uninstall patterns.
        if (std::find(read.ids.begin(), read.ids.end(), hardwareId) != read.ids.end())
            return 0;
    }
    return 1;
}

int UpdateDeviceDriver(const std::vector<std::wstring>& args, DeviceSetup& setup)
{
    const auto infPath = InfPathArgument(args);
    if (!infPath)
        return kExitFailure;
    switch (setup.updateDriver(args[3], *infPath)) {
    case UpdateResult::UpdatedRestart: return kExitRestart;
    case UpdateResult::Updated: return kExitDone;
    case UpdateResult::Failed: break;
    }
    return kExitFailure;
}
