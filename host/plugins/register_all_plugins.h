#pragma once

#include <array>

class Engine;

// Registration names of the plug-ins, in the order they are registered.
inline constexpr std::array<const char*, 9> kPluginNames{
    "window_frame", "app_core",     "background_effects", "js_bridge",       "location",
    "system_tray",  "url_launcher", "window_size",        "single_instance",
};

// Registers every plug-in with the engine in the order above; a plug-in that cannot
// be registered is skipped and the rest still are.
void RegisterAllPlugins(Engine& engine);
