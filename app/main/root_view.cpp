/*
 * Assembles the application's root widget from services in the service locator. The root holds an
 * AppView given both the first-run wizard page builder and the app body builder, and each is built
 * only when AppView calls it. The app body builder creates a connection manager over the state
 * providers and a dialog set per context, and sets the certificate key change prompt's handler
 * over those dialogs. Window buttons hide the window to the tray in the app body but close it in
 * the wizard.
 */
#include "main/root_view.h"

#include "Model/UseCase/usecaseFactory/analytics_usecase_factory.h"
#include "Model/Driver/qt_folder_picker.h"
#include "Model/DriverInterface/certificate_key_change_prompt_if.h"
#include "Model/UseCase/connection_restriction_dialog_usecase.h"
#include "Model/UseCase/startup_usecase.h"
#include "Model/UseCase/usecaseFactory/location_permission_usecase_factory.h"
#include "Model/UseCase/vexa_utils_use_case_factory.h"
#include "UI/State/file_receive_providers.h"
#include "UI/View/InitWizardView/init_wizard_view.h"
#include "UI/View/app_view.h"
#include "UI/View/main_app.h"
#include "UI/ViewModel/certificate_key_change_question.h"
#include "UI/ViewModel/connection_manager.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "UI/ViewModel/system_tray_manager.h"
#include "UI/ViewModel/window_buttons_view_model.h"
#include "UI/Widget/Dialog/qt_connection_dialogs.h"
#include "Utility/service_locator.h"

#include <QLocale>

namespace {

// The connection manager over the application's states and singletons.
ConnectionManager::Dependencies connectionManagerDependencies()
{
    // Gathers the state providers, the use-case makers and the locator singletons that a
    // ConnectionManager needs; the two makers are passed as functions and are not run here.
    auto& locator = ServiceLocator::instance();
    ConnectionManager::Dependencies d;
    d.states = ConnectionManager::States{
        connectionStateProvider(),       connectionMethodStateProvider(), connectionStandbyStateProvider(),
        disconnectButtonStateProvider(), connectionSharingProvider(),     visiblePjHistoryProvider(),
        connectionCodeLimitProvider(),   fileReceiveStateProvider(),      folderImageStateProvider()};
    d.createVexaUtilsUseCase = [](std::function<void()> onSuspendOS) {
        return VexaUtilsUseCaseFactory::obtain(std::move(onSuspendOS));
    };
    d.createConnectionHistoryListManager = [] { return ConnectionHistoryListManager::create(); };
    d.appOptionUseCase = locator.get<AppOptionUseCaseIF>();
    d.googleAnalyticsManager = locator.get<GoogleAnalyticsManager>();
    d.getTwx2Usecase = locator.get<GetTwx2UseCaseIF>();
    d.clock = systemClock();
    return d;
}

} // namespace

std::unique_ptr<QWidget> createRootView(std::shared_ptr<WindowDriverIF> window, AppBodyPages pages,
                                        std::shared_ptr<BackgroundTasks> lastingTasks)
{
    auto& locator = ServiceLocator::instance();
    const auto options = locator.get<AppOptionUseCaseIF>();
    const auto tray = locator.get<SystemTrayManager>();
    const auto analytics = locator.get<GoogleAnalyticsManager>();
    const auto startup = locator.get<StartupUsecaseIF>();
    const auto keyChangePrompt = locator.get<CertificateKeyChangePromptIF>();

    MainApp::applyApplicationFont();
    // Captures by value, so the services live as long as the builder does; each call makes a new
    // AppBody with a new view model and initialize use case.
    auto makeAppBody = [=](QWidget* parent) -> QWidget* {
        AppBodyViewModel::Dependencies deps{
            options,
            createAppInitializeUseCase(),
            window,
            tray,
            analytics,
            [](std::shared_ptr<ConnectionDialogs> dialogs) {
                // A new ConnectionManager is made per call, over the dialogs of the context it
                // serves.
                return std::make_shared<ConnectionManager>(std::move(dialogs), connectionManagerDependencies(),
                                                           Logger("ConnectionManager"));
            },
            QLocale::system().name(),
            startup,
            lastingTasks,
        };
        return new AppBody(
            std::make_unique<AppBodyViewModel>(std::move(deps)), pages,
            [window, tray, keyChangePrompt, locationPermission = createLocationPermissionUsecase()](QWidget* context) {
                // Each context gets its own dialog set, and each call sets the prompt's handler to
                // one over these dialogs.
                auto dialogs = std::make_shared<QtConnectionDialogs>(context, window, tray, locationPermission, [] {
                    return std::make_unique<ConnectionRestrictionDialogUsecase>(Logger("ConnectionRestrictionDialog"));
                });
                keyChangePrompt->setHandler(certificateKeyChangeQuestion(dialogs, connectionHistoryListProvider()));
                return dialogs;
            },
            [options, window, tray] {
                // In the app body, the window buttons hide the window to the tray rather than
                // closing it.
                return std::make_shared<WindowButtonsViewModel>(options, window, [tray] { tray->hideAppWindow(); });
            },
            parent);
    };
    InitWizardDependencies wizard;
    wizard.wizards = std::make_shared<WizardsViewModel>(createAppInitializeUseCase(), [window] { window->close(); });
    wizard.wizardWindow = std::make_shared<InitWizardView>(window);
    // The wizard gets a maker, so it can build a fresh initialize use case next to the one held by
    // the wizards view model.
    wizard.makeAppInitialize = [] { return createAppInitializeUseCase(); };
    wizard.analytics = analytics;
    wizard.options = options;
    // One folder picker is shared by every save folder manager the wizard makes.
    wizard.makeSaveFolderManager = [picker = std::make_shared<QtFolderPicker>()] {
        return std::make_unique<SaveFolderSettingManger>(createSelectSaveLocationUsecase(), picker);
    };
    // No tray icon exists during the first run to bring a hidden window back: close ends it.
    wizard.makeWindowButtons = [options, window] {
        return std::make_shared<WindowButtonsViewModel>(options, window, [window] { window->close(); });
    };
    wizard.lastingTasks = lastingTasks;
    // The wizard bundle and the body builder are copied into the root's page builder, and the tray
    // learns that the first-run wizard ran through the callback AppView receives.
    return std::make_unique<MainApp>(MainApp::systemUiLocale(), [analytics, wizard, tray,
                                                                 makeAppBody](QWidget* parent) {
        return new AppView(
            analytics, wizard.wizards,
            [wizard](const WizardsState& state, QWidget* parent) { return buildInitWizardPage(state, wizard, parent); },
            [tray] { tray->setFirstRunWizardRan(); }, makeAppBody, parent);
    });
}
