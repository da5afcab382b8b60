/*
 * Reads and writes the two satisfaction survey flags through the persistence store and decides
 * when the survey is due. A flag is cached once it has been read as set, and is served from the
 * cache from then on. A stored 0 or a failed read is read again on the next call. isSurveyDue
 * checks the answered flag and then the not-show flag, and reads the connection count only when
 * both are clear.
 */
#include "Model/UseCase/satisfaction_survey_dialog_usecase.h"

#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/Gateway/persistence_service/persistence_service_factory.h"

// Uses the product's settings store made by the persistence factory, then shares the main
// constructor.
SatisfactionSurveyDialogUsecase::SatisfactionSurveyDialogUsecase(Logger logger)
    : SatisfactionSurveyDialogUsecase(PersistenceServiceFactory::createPersistenceService(logger), logger)
{
}

SatisfactionSurveyDialogUsecase::SatisfactionSurveyDialogUsecase(
    std::unique_ptr<PersistenceServiceIF> persistenceService, Logger logger)
    : _persistenceService(std::move(persistenceService)), _logger(std::move(logger))
{
}

QCoro::Task<bool> SatisfactionSurveyDialogUsecase::getNotShowSatisfactionSurveyDialogFlag()
{
    const bool flag = co_await readFlag(kNotShowKey, _isNotShowCached);
    co_return flag;
}

QCoro::Task<bool> SatisfactionSurveyDialogUsecase::getAnsweredSatisfactionSurveyFlag()
{
    const bool flag = co_await readFlag(kAnsweredKey, _isAnsweredCached);
    co_return flag;
}

QCoro::Task<> SatisfactionSurveyDialogUsecase::saveNotShowSatisfactionSurveyDialogFlag(bool isNotShow)
{
    co_await writeFlag(kNotShowKey, isNotShow ? 1 : 0);
}

QCoro::Task<> SatisfactionSurveyDialogUsecase::saveAnsweredSatisfactionSurveyFlag()
{
    co_await writeFlag(kAnsweredKey, 1);
}

QCoro::Task<bool> SatisfactionSurveyDialogUsecase::isSurveyDue(
    std::function<QCoro::Task<quint32>()> readConnectionCount)
{
    const bool answered = co_await getAnsweredSatisfactionSurveyFlag();
    if (answered)
        co_return false;
    const bool notShow = co_await getNotShowSatisfactionSurveyDialogFlag();
    if (notShow)
        co_return false;
    // With both flags clear, counts 10, 20 and 30 make the survey due, while 9 or 11 do not.
    const quint32 count = co_await readConnectionCount();
    // A count of 0 (none stored, or unreadable) is no tenth connection.
    co_return count > 0 && count % 10 == 0;
}

QCoro::Task<bool> SatisfactionSurveyDialogUsecase::readFlag(const char* key, bool& cache)
{
    // Only true is ever written into the cache. A flag seen set stays set for this object's life,
    // even if the store later holds 0.
    if (cache)
        co_return true;
    try {
        const quint32 stored = co_await _persistenceService->loadIntDataLocal(QString::fromLatin1(key));
        // Any stored value other than exactly 1, such as 0 or 2, leaves the cache as it was.
        if (stored == 1)
            cache = true;
    } catch (const GeneralException& e) {
        _logger.error(e.toString());
    }
    co_return cache;
}

// Writes never touch the caches. A failure is logged and swallowed, so callers cannot tell that
// the save failed.
QCoro::Task<> SatisfactionSurveyDialogUsecase::writeFlag(const char* key, int value)
{
    try {
        co_await _persistenceService->saveIntDataLocal(QString::fromLatin1(key), value);
    } catch (const GeneralException& e) {
        _logger.error(e.toString());
    }
}
