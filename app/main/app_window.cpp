/*
 * Makes the process's window driver over the host's frame table and holds the single-instance
 * name, so that a later start restores and shows the running window instead of running on.
 */
#include "main/app_window.h"

#include "Model/Driver/qt_window_driver.h"
#include "Model/Driver/single_instance_guard.h"
#include "host_app/window_frame_api.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

constexpr int kLaterStartDelayMs = 400;

} // namespace

std::shared_ptr<QtWindowDriver> createAppWindow()
{
    const WindowFrameApi* api = lookUpWindowFrameApi();
    // The handle is fetched on every call; with no frame table found, the lambda answers null.
    return std::make_shared<QtWindowDriver>([api] { return api ? api->window->windowHandle() : nullptr; }, api);
}

SingleInstanceGuard* ensureSingleInstance(const QStringList& arguments, std::shared_ptr<WindowDriverIF> window,
                                          const QString& name)
{
    // Serves later starts for the whole run.
    auto* guard = new SingleInstanceGuard(QCoreApplication::instance());
    const bool first = guard->ensureSingleInstance(arguments, name, [guard, window](const QStringList&) {
        window->whenReady(guard, [guard, window] {
            QTimer::singleShot(kLaterStartDelayMs, guard, [window] {
                window->restore();
                window->show();
            });
        });
    });
    if (first)
        return guard;
    // Another instance holds the name, so the guard is dropped here and null tells the caller to
    // end.
    delete guard;
    return nullptr;
}
