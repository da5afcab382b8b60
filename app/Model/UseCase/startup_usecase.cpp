/*
 * Keeps the start-with-Windows entry in step with a wanted state. init only records what the
 * caller believes the current registration to be. updateStartup records the new state only when
 * the service call succeeds, so a failed change is tried again on the next call.
 * registerStartupForce always calls the service and sets the state from the outcome.
 */
#include "Model/UseCase/startup_usecase.h"

#include "Model/Gateway/startup_service/startup_service_factory.h"
#include "Utility/service_locator.h"

StartupUsecase::StartupUsecase(std::unique_ptr<StartupServicetIF> service, Logger logger)
    : _service(std::move(service)), _logger(std::move(logger))
{
}

QCoro::Task<> StartupUsecase::init(bool registered)
{
    _registered = registered;
    co_return;
}

QCoro::Task<> StartupUsecase::registerStartupForce()
{
    try {
        _service->registerStartup();
        _registered = true;
    } catch (const std::exception& e) {
        // Unlike in updateStartup, a failure here marks the entry as not registered.
        _registered = false;
        _logger.error(std::string("Startup Service Force Register Error: ") + e.what());
    }
    co_return;
}

QCoro::Task<> StartupUsecase::updateStartup(bool wanted)
{
    // This compares against the remembered state, not the real entry, so a wrong init value can
    // skip a needed change.
    if (wanted == _registered)
        co_return;
    try {
        if (wanted)
            _service->registerStartup();
        else
            _service->unregisterStartup();
        _registered = wanted;
    } catch (const std::exception& e) {
        _logger.error(std::string("Startup Service Update Error: ") + e.what());
    }
}

std::shared_ptr<StartupUsecase> createStartupUsecase(const Logger& logger)
{
    return std::make_shared<StartupUsecase>(StartupServiceFactory::createStartupService(logger), logger);
}

void setupStartupUsecaseSingleton()
{
    ServiceLocator::instance().registerSingleton<StartupUsecaseIF>(createStartupUsecase(Logger("StartupUsecase")));
}
