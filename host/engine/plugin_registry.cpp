/*
 * Keeps named plug-ins in a vector searched linearly. add refuses a name already present. plugin
 * answers the first match or nullptr, and names lists the names in registration order.
 */
#include "plugin_registry.h"

bool PluginRegistry::add(std::string name, std::unique_ptr<HostPlugin> plugin)
{
    if (this->plugin(name))
        return false;
    _plugins.emplace_back(std::move(name), std::move(plugin));
    return true;
}

HostPlugin* PluginRegistry::plugin(std::string_view name) const
{
    for (const auto& [registered, plugin] : _plugins) {
        if (registered == name)
            return plugin.get();
    }
    return nullptr;
}

std::vector<std::string> PluginRegistry::names() const
{
    std::vector<std::string> result;
    for (const auto& entry : _plugins)
        result.push_back(entry.first);
    return result;
}
