#pragma once

#include <memory>
#include <string>

class PluginRegistrar;
class QWidget;

// What the engine offers the application library while it runs.
class AppBinding {
public:
    virtual ~AppBinding() = default;

    virtual const PluginRegistrar& plugins() const = 0;

    // Absolute path of the application's asset folder.
    virtual std::string assetsPath() const = 0;

    // Makes root the content of the engine's view (which fills the top-level window)
    // and schedules a frame. A later call replaces the earlier root.
    virtual void runApp(std::unique_ptr<QWidget> root) = 0;
};
