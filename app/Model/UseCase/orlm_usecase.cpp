/*
 * Implements the update-check use case. isLatestVerAvailable first awaits the app options and
 * passes their usage survey flag, together with the locale, to the service. openUpdateApp and
 * dispose forward to the service. createOrlmUsecase builds an OrlmService for the configured
 * update host, with an ORLM persistence store and two process runners, and takes the options from
 * the service locator.
 */
#include "Model/UseCase/orlm_usecase.h"

#include "Model/Driver/process_runner.h"
#include "Model/Gateway/orlm_service.h"
#include "Model/Gateway/persistence_service/persistence_service_factory.h"
#include "Utility/service_locator.h"

OrlmUsecase::OrlmUsecase(std::unique_ptr<OrlmServiceIF> service, std::shared_ptr<AppOptionUseCaseIF> options)
    : _service(std::move(service)), _options(std::move(options))
{
}

QCoro::Task<bool> OrlmUsecase::isLatestVerAvailable(AppLocale locale)
{
    const AppOption option = co_await _options->getAppOption();
    const bool available = co_await _service->checkLatestVersion(std::move(locale), option.isUsageSurvey);
    co_return available;
}

QCoro::Task<> OrlmUsecase::openUpdateApp()
{
    co_await _service->openUpdateApp();
}

QCoro::Task<> OrlmUsecase::dispose()
{
    // The service's dispose is synchronous, so the task finishes as soon as it returns.
    _service->dispose();
    co_return;
}

std::unique_ptr<OrlmUsecaseIF> createOrlmUsecase()
{
    const Logger logger("OrlmService");
    auto service =
        std::make_unique<OrlmService>(OrlmService::baseAddressFor(QStringLiteral(ZT_ORLM_UPDATE_HOST)),
                                      PersistenceServiceFactory::createOrlmPersistenceService(logger),
                                      std::make_unique<ProcessRunner>(), std::make_unique<ProcessRunner>(), logger);
    return std::make_unique<OrlmUsecase>(std::move(service), ServiceLocator::instance().get<AppOptionUseCaseIF>());
}
