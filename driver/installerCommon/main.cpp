// KRV_DrvInstCommon: installs or removes device drivers; it has no window and no output,
// and reports only through its exit code.
#include "command_line.h"
#include "installer_entry.h"
#include "os_version.h"
#include "setup_api_device_setup.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    SetupApiDeviceSetup setup;
    return RunInstaller(SplitCommandLine(GetCommandLineW()), GetOsVersionCode(), setup);
}
