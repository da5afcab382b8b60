// Entry point of the application library: the start-up sequence over the application's own
// steps.
#include "host_app/app_binding.h"
#include "host_app/app_entry.h"
#include "main/app_window.h"
#include "main/connection_pages.h"
#include "main/main_run.h"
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

namespace {

MainSteps applicationSteps(AppBinding& binding)
{
    MainSteps steps;
    const auto window = createAppWindow();
    steps.window = window;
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
        const auto lastingTasks = std::make_shared<BackgroundTasks>(Logger("Pages"));
        return createRootView(std::move(window), withConnectionPages(withSettingPages(AppBodyPages{}, lastingTasks)),
                              lastingTasks);
    };
    steps.runApp = [&binding](std::unique_ptr<QWidget> root) { binding.runApp(std::move(root)); };
    steps.showStartUpError = [] { return showStartUpError(); };
    steps.end = [](int code) { QCoreApplication::exit(code); };
    return steps;
}

// Owns the start-up run for the life of the application object.
class MainRun : public QObject {
public:
    explicit MainRun(QObject* parent) : QObject(parent) {}
    BackgroundTasks tasks{Logger("main")};
};

} // namespace

extern "C" ZT_EXPORT void zt_app_main(const std::vector<std::string>& arguments, AppBinding& binding)
{
    QStringList forwarded;
    for (const std::string& argument : arguments)
        forwarded.append(QString::fromStdString(argument));
    auto* run = new MainRun(QCoreApplication::instance());
    run->tasks.start(runMain(forwarded, applicationSteps(binding)), "The application start-up");
}
