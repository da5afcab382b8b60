#include "Model/UseCase/vexa_utils_use_case_factory.h"

#include "Model/Driver/ssid_history_io_driver.h"
#include "Model/Driver/support_directory_io.h"
#include "Model/Gateway/vexa_utils/vexa_utils_gateway_factory.h"
#include "Model/UseCase/connection_restriction_dialog_usecase.h"
#include "Model/UseCase/vexa_utils_use_case.h"
#include "Utility/service_locator.h"

std::shared_ptr<VexaUtilsUseCaseInterface> VexaUtilsUseCaseFactory::obtain(std::function<void()> onSuspendOS)
{
    ServiceLocator& locator = ServiceLocator::instance();
    if (locator.isRegistered<VexaUtilsUseCaseInterface>())
        return locator.get<VexaUtilsUseCaseInterface>();

    VexaUtilsUseCase::Dependencies dependencies;
    dependencies.createGateway = [](VexaUtilsGatewayHandlers handlers) {
        return VexaUtilsGatewayFactory::create(std::move(handlers), Logger("VexaUtilsGateway"));
    };
    dependencies.createSSIDHistoryIODriver = []() -> QCoro::Task<std::shared_ptr<SSIDHistoryIODriverInterface>> {
        Logger logger("SSIDHistoryIODriver");
        std::shared_ptr<SSIDHistoryIODriverInterface> driver =
            co_await SSIDHistoryIODriver::create(std::make_unique<SupportDirectoryIO>(logger), logger);
        co_return driver;
    };
    dependencies.connectionRestrictionDialogUsecase =
        std::make_shared<ConnectionRestrictionDialogUsecase>(Logger("ConnectionRestrictionDialogUsecase"));
    dependencies.appOptionUseCase = locator.get<AppOptionUseCaseIF>();

    auto useCase =
        std::make_shared<VexaUtilsUseCase>(std::move(dependencies), std::move(onSuspendOS), Logger("VexaUtilsUseCase"));
    locator.registerSingleton<VexaUtilsUseCaseInterface>(useCase);
    return useCase;
}
