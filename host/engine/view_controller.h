#pragma once

#include "engine.h"
#include "engine_project.h"

#include <QPointer>

#include <memory>

class EngineView;

// Owns the engine and its view; releasing it shuts the engine down and removes the
// view (with the application's widgets) from the window.
class ViewController {
public:
    ViewController(QSize size, const EngineProject& project);
    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // nullptr when the application library could not be loaded.
    Engine* engine() const { return _engine.get(); }
    EngineView* view() const { return _view; }

private:
    // The window that the view is attached to may delete it first.
    QPointer<EngineView> _view;
    std::unique_ptr<Engine> _engine;
};
