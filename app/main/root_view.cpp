#include "main/root_view.h"

#include "Model/UseCase/usecaseFactory/analytics_usecase_factory.h"
#include "UI/View/app_view.h"
#include "UI/View/main_app.h"
#include "UI/ViewModel/connection_manager.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "UI/ViewModel/window_buttons_view_model.h"
#include "UI/Widget/Dialog/qt_connection_dialogs.h"
#include "Utility/service_locator.h"

#include <QLocale>

std::unique_ptr<QWidget> createRootView(std::shared_ptr<WindowDriverIF> window, AppBodyPages pages)
{
    auto& locator = ServiceLocator::instance();
    const auto options = locator.get<AppOptionUseCaseIF>();
    const auto tray = locator.get<SystemTrayManager>();
    const auto analytics = locator.get<GoogleAnalyticsManager>();

    MainApp::applyApplicationFont();
    auto makeAppBody = [=](QWidget* parent) -> QWidget* {
        AppBodyViewModel::Dependencies deps {
            options,
            createAppInitializeUseCase(),
            window,
            tray,
            analytics,
            [](std::shared_ptr<ConnectionDialogs> dialogs) {
                return std::make_shared<ConnectionManager>(std::move(dialogs), ConnectionManager::applicationDependencies(),
                                                           Logger("ConnectionManager"));
            },
            QLocale::system().name(),
        };
        return new AppBody(
            std::make_unique<AppBodyViewModel>(std::move(deps)), pages,
            [window, tray](QWidget* context) { return std::make_shared<QtConnectionDialogs>(context, window, tray); },
            [options, window, tray] {
                return std::make_shared<WindowButtonsViewModel>(options, window, [tray] { tray->hideAppWindow(); });
            },
            parent);
    };
    return std::make_unique<MainApp>(MainApp::systemUiLocale(), [analytics, makeAppBody](QWidget* parent) {
        return new AppView(analytics, makeAppBody, parent);
    });
}
