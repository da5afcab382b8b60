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
    : arguments_(project.arguments)
    , assetsPath_(besideExecutable(project.assetsPath).toStdString())
    , entry_(entry)
    , view_(&view)
{
    QObject::connect(&view, &EngineView::frameRendered, &context_, [this] {
        if (auto callback = std::exchange(nextFrame_, nullptr))
            callback();
    });
}

void Engine::run()
{
    running_ = true;
    QTimer::singleShot(0, &context_, [this] { entry_(arguments_, *this); });
}

bool Engine::registerPlugin(std::string name, std::unique_ptr<HostPlugin> plugin)
{
    if (!running_) {
        std::fputs("Cannot get plugin registrar on an engine that isn't running; call Run first.\n", stderr);
        return false;
    }
    return registry_.add(std::move(name), std::move(plugin));
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    nextFrame_ = std::move(callback);
}

void Engine::forceRedraw()
{
    if (view_)
        view_->forceRedraw();
}

void Engine::runApp(std::unique_ptr<QWidget> root)
{
    if (view_)
        view_->setRoot(std::move(root));
}
