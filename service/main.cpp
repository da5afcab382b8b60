// The utility service ZVA_VEXAUTL_ENSV: a Windows service and the out-of-process COM server
// of CVEXAUTL_ENSVA.
#include "log_channels.h"
#include "ops_bridge.h"
#include "service_manager_port.h"
#include "service_module.h"
#include "service_platform.h"

namespace {

// Made before the entry point runs and destroyed after it, in reverse order: every run of
// the program, registration included, opens all log channels. The operations' firewall
// component initialises COM on this thread.
CLogChannelSet g_logChannels;
COpsBridge g_operations;
CServicePlatformWin g_platform;
CServiceManagerWin g_serviceManager;
CServiceModule g_module(g_platform, g_operations, g_operations, g_serviceManager);

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    g_module.Init(instance);
    return g_module.Main(GetCommandLineA());
}
