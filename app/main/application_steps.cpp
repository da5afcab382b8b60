/*
 * Wires the real start-up steps into a MainSteps. One window is shared by readiness, the
 * single-instance check, the tray and the root view, next to production service set-up, the
 * start-up error dialog and an exit through the Qt event loop. The caller supplies only how the
 * root reaches the screen.
 */
#include "main/application_steps.h"

#include "main/app_window.h"
#include "main/connection_pages.h"
#include "main/root_view.h"
#include "main/setting_pages.h"
#include "main/start_up.h"
#include "main/start_up_error.h"
#include "Model/Driver/qt_tray_driver.h"
#include "Model/Driver/single_instance_guard.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "Utility/background_tasks.h"
#include "Utility/service_locator.h"

#include <QCoreApplication>

MainSteps applicationSteps(std::function<void(std::unique_ptr<QWidget> root)> runApp)
{
    MainSteps steps;
    const auto window = createAppWindow();
    steps.window = window;
    // Captures the same window the other steps receive, so marking it ready releases whatever
    // waited on it through whenReady.
    steps.markWindowReady = [window] { window->markReady(); };
    steps.ensureSingleInstance = [](const QStringList& arguments, std::shared_ptr<WindowDriverIF> window) -> QObject* {
        return ensureSingleInstance(arguments, std::move(window));
    };
    steps.setUpServices = [] { return setUpServices(productionServiceFactories()); };
    steps.registerTray = [](std::shared_ptr<WindowDriverIF> window) {
        SystemTrayManager::registerSingleton(std::make_shared<QtTrayDriver>(), std::move(window),
                                             ServiceLocator::instance().get<GoogleAnalyticsManager>());
    };
    steps.createRootView = [](std::shared_ptr<WindowDriverIF> window) {
        // One task set is shared by the setting pages and the root view, which the exit awaits.
        const auto lastingTasks = std::make_shared<BackgroundTasks>(Logger("Pages"));
        return createRootView(std::move(window), withConnectionPages(withSettingPages(AppBodyPages{}, lastingTasks)),
                              lastingTasks);
    };
    steps.runApp = std::move(runApp);
    steps.showStartUpError = [] { return showStartUpError(); };
    steps.end = [](int code) { QCoreApplication::exit(code); };
    return steps;
}
