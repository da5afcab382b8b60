/*
 * Reads and saves the choice not to show the connection restriction dialog through a persistence
 * service, which the one-argument constructor gets from the factory. Failures of either step that
 * arrive as GeneralException are logged, and the call goes on.
 */
#include "Model/UseCase/connection_restriction_dialog_usecase.h"

#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/Gateway/persistence_service/persistence_service_factory.h"

ConnectionRestrictionDialogUsecase::ConnectionRestrictionDialogUsecase(Logger logger)
    : ConnectionRestrictionDialogUsecase(PersistenceServiceFactory::createPersistenceService(logger), logger)
{
}

ConnectionRestrictionDialogUsecase::ConnectionRestrictionDialogUsecase(
    std::unique_ptr<PersistenceServiceIF> persistenceService, Logger logger)
    : _persistenceService(std::move(persistenceService)), _logger(std::move(logger))
{
}

QCoro::Task<bool> ConnectionRestrictionDialogUsecase::getNotShowConnectionRestrictionDialogFlag()
{
    // Only a true is cached. While the answer is false, every call asks the store again, so a
    // later 1 is still seen.
    if (_isNotShowCached)
        co_return true;
    try {
        // Only exactly 1 turns the warning off.
        const quint32 stored = co_await _persistenceService->loadIntDataLocal(QString::fromLatin1(kNotShowKey));
        if (stored == 1)
            _isNotShowCached = true;
    } catch (const GeneralException& e) {
        _logger.error(e.toString());
    }
    // This is false after a failed read or any stored value other than 1, because a cached true
    // would have returned above.
    co_return _isNotShowCached;
}

QCoro::Task<> ConnectionRestrictionDialogUsecase::saveNotShowConnectionRestrictionDialogFlag(bool value)
{
    try {
        co_await _persistenceService->saveIntDataLocal(QString::fromLatin1(kNotShowKey), value ? 1 : 0);
    } catch (const GeneralException& e) {
        _logger.error(e.toString());
    }
}
