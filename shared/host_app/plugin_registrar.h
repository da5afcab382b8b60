#pragma once

#include <string>
#include <string_view>
#include <vector>

// Base of every plug-in that the host registers with the engine.
class HostPlugin {
public:
    virtual ~HostPlugin() = default;
};

// The plug-ins of the running engine, by name, in registration order.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;

    // nullptr when no plug-in of that name is registered.
    virtual HostPlugin* plugin(std::string_view name) const = 0;
    virtual std::vector<std::string> names() const = 0;
};
