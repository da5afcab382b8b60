/*
 * Creates the view, then the engine on it, runs the engine only if it loaded, and destroys the
 * engine before the view.
 */
#include "view_controller.h"

#include "engine_view.h"

ViewController::ViewController(QSize size, const EngineProject& project)
    : _view(new EngineView(size)), _engine(Engine::create(project, *_view))
{
    if (_engine)
        _engine->run();
}

ViewController::~ViewController()
{
    _engine.reset();
    delete _view.data();
}
