/*
 * Builds the app-initialize and Google Analytics use cases behind their interfaces. Each call
 * creates a logger named for its use case and passes that same logger to every part it builds,
 * including a fresh persistence service, so every call returns a new use case object.
 */
#include "Model/UseCase/usecaseFactory/analytics_usecase_factory.h"

#include "Model/Gateway/google_analytics/google_analytics_gateway_factory.h"
#include "Model/Gateway/persistence_service/persistence_service_factory.h"
#include "Model/UseCase/app_initialize_usecase.h"
#include "Model/UseCase/google_analytics_usecase.h"

std::shared_ptr<AppInitializeUseCaseIF> createAppInitializeUseCase()
{
    const Logger logger("AppInitializeUseCase");
    return std::make_shared<AppInitializeUseCase>(PersistenceServiceFactory::createPersistenceService(logger), logger);
}

std::shared_ptr<GoogleAnalyticsUseCaseInterface> createGoogleAnalyticsUseCase()
{
    const Logger logger("GoogleAnalyticsUseCase");
    return std::make_shared<GoogleAnalyticsUseCase>(GoogleAnalyticsGatewayFactory::create(logger),
                                                    PersistenceServiceFactory::createPersistenceService(logger),
                                                    logger);
}
