#include "register_all_plugins.h"

#include "engine.h"

void RegisterAllPlugins(Engine& engine)
{
    // Each plug-in is registered by name now; its operations come with the features
    // of the application that use it. The window frame's operations are reached
    // through the exported function table.
    for (const char* name : kPluginNames)
        engine.registerPlugin(name, std::make_unique<HostPlugin>());
}
