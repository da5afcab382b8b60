// Entry point of the application library: the start-up sequence.
#include "host_app/app_binding.h"
#include "host_app/app_entry.h"
#include "main/app_window.h"
#include "main/connection_pages.h"
#include "main/root_view.h"
#include "main/setting_pages.h"
#include "main/start_up.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "Utility/background_tasks.h"
#include "Utility/service_locator.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Each step ends before the next begins.
QCoro::Task<> runMain(std::vector<std::string> arguments, AppBinding& binding)
{
    QStringList forwarded;
    for (const std::string& argument : arguments)
        forwarded.append(QString::fromStdString(argument));
    const auto window = createAppWindow();
    if (!ensureSingleInstance(forwarded, window)) {
        QCoreApplication::exit(0);
        co_return;
    }
    co_await setUpServices(productionServiceFactories());
    SystemTrayManager::registerSingleton(window, ServiceLocator::instance().get<GoogleAnalyticsManager>());

    binding.runApp(createRootView(window, withConnectionPages(withSettingPages(AppBodyPages {}))));
    // The root's first frame is drawn on the event loop's next turn; from then on the
    // window may show.
    QTimer::singleShot(0, [window] { window->markReady(); });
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
    auto* run = new MainRun(QCoreApplication::instance());
    run->tasks.start(runMain(arguments, binding), "The application start-up");
}
