#include "view_controller.h"

#include "engine_view.h"

ViewController::ViewController(QSize size, const EngineProject& project)
    : view_(new EngineView(size))
    , engine_(Engine::create(project, *view_))
{
    if (engine_)
        engine_->run();
}

ViewController::~ViewController()
{
    engine_.reset();
    delete view_.data();
}
