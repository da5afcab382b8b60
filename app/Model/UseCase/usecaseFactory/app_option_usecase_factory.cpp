/*
 * Wraps a persistence store in the option use case and registers one such use case process-wide.
 * makeUsecase only moves its arguments in, while setupAppOptionSingleton builds the store and
 * logger itself and hands the result to the service locator under AppOptionUseCaseIF.
 */
#include "Model/UseCase/usecaseFactory/app_option_usecase_factory.h"

#include "Model/Gateway/persistence_service/persistence_service_factory.h"
#include "Model/UseCase/app_option_usecase.h"
#include "Utility/service_locator.h"

std::shared_ptr<AppOptionUseCaseIF> AppOptionUsecaseFactory::makeUsecase(std::unique_ptr<PersistenceServiceIF> store,
                                                                         Logger logger)
{
    return std::make_shared<AppOptionUsecase>(std::move(store), std::move(logger));
}

void setupAppOptionSingleton()
{
    const Logger logger("AppOptionUsecase");
    ServiceLocator::instance().registerSingleton<AppOptionUseCaseIF>(
        AppOptionUsecaseFactory::makeUsecase(PersistenceServiceFactory::createPersistenceService(logger), logger));
}
