/*
 * Builds the process-wide services and registers them in the service locator. Analytics comes
 * first and its initialize is awaited before any other singleton is set up, and the rest are
 * registered in order after it. The production factories supply real drivers, among them a
 * projector control gateway over TCP, and the converter library's presentation converter.
 */
#include "main/start_up.h"

#include "Model/Driver/desktop_url_launcher.h"
#include "Model/Driver/registry_io.h"
#include "Model/Driver/tcp_client_driver.h"
#include "Model/Gateway/projector_control_gateway.h"
#include "Model/Gateway/windows_system_info_gateway.h"
#include "Model/UseCase/connection_history_usecase.h"
#include "Model/UseCase/satisfaction_survey_dialog_usecase.h"
#include "Model/UseCase/usecaseFactory/analytics_usecase_factory.h"
#include "Model/UseCase/usecaseFactory/app_option_usecase_factory.h"
#include "Model/UseCase/usecaseFactory/connection_code_limit_usecase_factory.h"
#include "Model/UseCase/usecaseFactory/get_twx2_usecase_factory.h"
#include "Model/UseCase/startup_usecase.h"
#include "UI/State/connection_code_limit_state.h"
#include "Utility/service_locator.h"
#include "twx_conv/twx2_convert.h"

namespace {

GoogleAnalyticsManager::Dependencies analyticsDependencies()
{
    GoogleAnalyticsManager::Dependencies d;
    d.googleAnalyticsUseCase = createGoogleAnalyticsUseCase();
    d.appInitializeUseCase = createAppInitializeUseCase();
    // The gateway is built only when analytics calls this maker, with one logger shared by the
    // gateway and its registry reader.
    d.makeSystemInfoGateway = [] {
        const Logger logger("WindowsSystemInfoGateway");
        return std::make_unique<WindowsSystemInfoGateway>(std::make_shared<RegistryIO>(logger), logger);
    };
    d.makeSelectSaveLocationUseCase = [] { return createSelectSaveLocationUsecase(); };
    d.satisfactionSurveyDialogUsecase =
        std::make_shared<SatisfactionSurveyDialogUsecase>(Logger("SatisfactionSurveyDialogUsecase"));
    d.projectorControlGateway = std::make_shared<ProjectorControlGateway>(
        [] { return std::make_unique<TcpClientDriver>(); }, quint16(3629), std::chrono::seconds(10));
    return d;
}

} // namespace

ServiceFactories productionServiceFactories()
{
    return ServiceFactories{analyticsDependencies, &Twx2Convert::createPresentationConverter};
}

QCoro::Task<> setUpServices(ServiceFactories factories)
{
    auto analytics = std::make_shared<GoogleAnalyticsManager>(std::move(factories.analytics));
    // Registered before initialize is awaited, so anything that looks it up during initialization
    // already finds it.
    ServiceLocator::instance().registerSingleton(analytics);
    co_await analytics->initialize();

    setupSingletons(std::move(factories.converter));
    setupAppOptionSingleton();
    setupStartupUsecaseSingleton();
    auto& locator = ServiceLocator::instance();
    locator.registerSingleton(std::make_shared<ConnectionCodeLimitNotifier>(
        createConnectionCodeLimitUsecase(Logger("ConnectionCodeLimitNotifier"))));
    // Registered as makers, so each history use case is created through the provider rather than
    // here.
    locator.registerSingleton(
        std::make_shared<ConnectionHistoryUseCaseProvider>([] { return ConnectionHistoryUseCase::create(); }));
    locator.registerSingleton<UrlLauncherIF>(std::make_shared<DesktopUrlLauncher>());
    locator.registerSingleton(std::make_shared<SatisfactionSurveyDialogUsecaseFactory>(
        [] { return std::make_shared<SatisfactionSurveyDialogUsecase>(Logger("SatisfactionDialog")); }));
}
