#pragma once

#include <string>
#include <string_view>
#include <vector>

class QObject;

// Host-side registry of the window plug-ins, queried by name from the application library.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual QObject* plugin(std::string_view name) const = 0;
    virtual std::vector<std::string> names() const = 0;
};
