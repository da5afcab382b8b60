#pragma once

#include "host_app/app_binding.h"
#include "host_app/app_entry.h"
#include "engine_project.h"
#include "plugin_registry.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class EngineView;

// Runs the application library: loads it, calls its entry point with the project's
// arguments and shows the root widget it hands back in the engine's view. Stands in
// for the UI toolkit's embedding library.
class Engine : public AppBinding {
public:
    // nullptr when the library or its entry point cannot be found.
    static std::unique_ptr<Engine> create(const EngineProject& project, EngineView& view);

    // The entry point runs on the event loop's next turn, so the plug-ins that the
    // host registers right after this call are there when the application starts.
    void run();
    bool isRunning() const { return _running; }

    // On an engine that is not running the plug-in is dropped with a note on stderr.
    bool registerPlugin(std::string name, std::unique_ptr<HostPlugin> plugin);
    // Runs callback once, after the next frame of the view.
    void setNextFrameCallback(std::function<void()> callback);
    void forceRedraw();

    const PluginRegistrar& plugins() const override { return _registry; }
    std::string assetsPath() const override { return _assetsPath; }
    void runApp(std::unique_ptr<QWidget> root) override;

private:
    Engine(const EngineProject& project, AppEntryFunction entry, EngineView& view);

    std::vector<std::string> _arguments;
    std::string _assetsPath;
    AppEntryFunction _entry;
    QPointer<EngineView> _view;
    PluginRegistry _registry;
    std::function<void()> _nextFrame;
    bool _running = false;
    // Queued calls die with the engine.
    QObject _context;
};
