/*
 * Wires the production gateway, SSID history driver, restriction-dialog store and app options into
 * a Dependencies value for the generic obtain, which builds that value only when no use case is
 * registered yet.
 */
#include "Model/UseCase/vexa_utils_use_case_factory.h"

#include "Model/Driver/ssid_history_io_driver.h"
#include "Model/Driver/support_directory_io.h"
#include "Model/Gateway/vexa_utils/vexa_utils_gateway_factory.h"
#include "Model/UseCase/connection_restriction_dialog_usecase.h"
#include "Utility/service_locator.h"

namespace {

VexaUtilsUseCase::Dependencies productionDependencies()
{
    VexaUtilsUseCase::Dependencies dependencies;
    // The gateway factory receives the use case's handlers and gets a logger of its own.
    dependencies.createGateway = [](VexaUtilsGatewayHandlers handlers) {
        return VexaUtilsGatewayFactory::create(std::move(handlers), Logger("VexaUtilsGateway"));
    };
    dependencies.createSSIDHistoryIODriver = []() -> QCoro::Task<std::shared_ptr<SSIDHistoryIODriverInterface>> {
        Logger logger("SSIDHistoryIODriver");
        // One logger is shared by the directory access and the driver; the driver's creation is
        // awaited inside the task, so starting the task does not block.
        std::shared_ptr<SSIDHistoryIODriverInterface> driver =
            co_await SSIDHistoryIODriver::create(std::make_unique<SupportDirectoryIO>(logger), logger);
        co_return driver;
    };
    dependencies.connectionRestrictionDialogUsecase =
        std::make_shared<ConnectionRestrictionDialogUsecase>(Logger("ConnectionRestrictionDialogUsecase"));
    // Fetched when the dependencies are built, so the lookup happens at the first obtain that
    // creates the use case.
    dependencies.appOptionUseCase = ServiceLocator::instance().get<AppOptionUseCaseIF>();
    return dependencies;
}

} // namespace

std::shared_ptr<VexaUtilsUseCaseInterface> VexaUtilsUseCaseFactory::obtain(std::function<void()> onSuspendOS)
{
    return obtain(std::move(onSuspendOS), productionDependencies);
}

std::shared_ptr<VexaUtilsUseCaseInterface> VexaUtilsUseCaseFactory::obtain(
    std::function<void()> onSuspendOS, const std::function<VexaUtilsUseCase::Dependencies()>& makeDependencies)
{
    ServiceLocator& locator = ServiceLocator::instance();
    if (locator.isRegistered<VexaUtilsUseCaseInterface>())
        return locator.get<VexaUtilsUseCaseInterface>();
    auto useCase =
        std::make_shared<VexaUtilsUseCase>(makeDependencies(), std::move(onSuspendOS), Logger("VexaUtilsUseCase"));
    locator.registerSingleton<VexaUtilsUseCaseInterface>(useCase);
    return useCase;
}
