#pragma once

#include "host_app/plugin_registrar.h"

#include <memory>
#include <utility>
#include <vector>

// The engine's plug-ins, owned, in registration order.
class PluginRegistry : public PluginRegistrar {
public:
    // A name that is already taken keeps its first plug-in; false then.
    bool add(std::string name, std::unique_ptr<HostPlugin> plugin);

    HostPlugin* plugin(std::string_view name) const override;
    std::vector<std::string> names() const override;

private:
    std::vector<std::pair<std::string, std::unique_ptr<HostPlugin>>> _plugins;
};
