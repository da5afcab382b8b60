/*
 * Loads the application library beside the executable and resolves its entry point. Once run, the
 * engine calls that entry point from the event loop, passing the project's arguments and itself.
 * Plug-ins are accepted only after run. Each frameRendered signal of the view fires the pending
 * next-frame callback once.
 */
#include "engine.h"

#include "engine_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QTimer>

#include <cstdio>

namespace {

QString besideExecutable(const std::string& relativePath)
{
    // Resolves against the executable's folder, not the working directory: "data/app.so" becomes
    // "<exe folder>/data/app.so".
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QString::fromStdString(relativePath));
}

} // namespace

std::unique_ptr<Engine> Engine::create(const EngineProject& project, EngineView& view)
{
    // Never unloaded: objects of the library may live until the process ends.
    QLibrary library(besideExecutable(project.appLibraryPath));
    auto entry = reinterpret_cast<AppEntryFunction>(library.resolve(kAppEntrySymbol));
    if (!entry) {
        qWarning("Cannot start the application: %s", qPrintable(library.errorString()));
        return nullptr;
    }
    return std::unique_ptr<Engine>(new Engine(project, entry, view));
}

Engine::Engine(const EngineProject& project, AppEntryFunction entry, EngineView& view)
    : _arguments(project.arguments),
      _assetsPath(besideExecutable(project.assetsPath).toStdString()),
      _entry(entry),
      _view(&view)
{
    QObject::connect(&view, &EngineView::frameRendered, &_context, [this] {
        // std::exchange clears the slot before the call, so the callback runs once and may set a
        // new one for the following frame.
        if (auto callback = std::exchange(_nextFrame, nullptr))
            callback();
    });
}

void Engine::run()
{
    _running = true;
    // With _context as receiver, the queued call is dropped if the engine is destroyed before the
    // loop turns.
    QTimer::singleShot(0, &_context, [this] { _entry(_arguments, *this); });
}

bool Engine::registerPlugin(std::string name, std::unique_ptr<HostPlugin> plugin)
{
    if (!_running) {
        std::fputs("Cannot get plugin registrar on an engine that isn't running; call Run first.\n", stderr);
        return false;
    }
    return _registry.add(std::move(name), std::move(plugin));
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    _nextFrame = std::move(callback);
}

void Engine::forceRedraw()
{
    // _view is a QPointer and is null once the view widget has been deleted.
    if (_view)
        _view->forceRedraw();
}

void Engine::runApp(std::unique_ptr<QWidget> root)
{
    if (_view)
        _view->setRoot(std::move(root));
}
