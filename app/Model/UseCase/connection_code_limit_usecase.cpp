/*
 * Keeps the connection-code attempt counter and the lock end time in the settings store, as one
 * integer and one text value. Reads fall back to 0 or to no lock when the store fails, and writes
 * log a failure instead of throwing. The lock time is stored as local-time text, written by
 * formatLockUntil and read back by parseLockUntil. An empty text stands for no lock.
 */
#include "Model/UseCase/connection_code_limit_usecase.h"

#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/Gateway/persistence_service/persistence_service_factory.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

// Delegates to the other constructor with a store from PersistenceServiceFactory, using the same
// logger.
ConnectionCodeLimitUsecase::ConnectionCodeLimitUsecase(Logger logger)
    : ConnectionCodeLimitUsecase(PersistenceServiceFactory::createPersistenceService(logger), logger)
{
}

ConnectionCodeLimitUsecase::ConnectionCodeLimitUsecase(std::unique_ptr<PersistenceServiceIF> persistenceService,
                                                       Logger logger)
    : _persistenceService(std::move(persistenceService)), _logger(std::move(logger))
{
}

QCoro::Task<int> ConnectionCodeLimitUsecase::getConnectionCodeAttemptCount()
{
    try {
        const quint32 count = co_await _persistenceService->loadIntDataLocal(QString::fromLatin1(kAttemptCountKey));
        // The stored DWORD can exceed int, so it is clamped: 4294967295 reads as 2147483647 and
        // never turns negative.
        co_return static_cast<int>(std::min<quint32>(count, std::numeric_limits<int>::max()));
    } catch (const GeneralException& e) {
        _logger.error(e.toString());
    }
    co_return 0;
}

QCoro::Task<> ConnectionCodeLimitUsecase::setConnectionCodeAttemptCount(int count)
{
    try {
        co_await _persistenceService->saveIntDataLocal(QString::fromLatin1(kAttemptCountKey), count);
    } catch (const GeneralException& e) {
        _logger.error(e.toString());
    }
}

QCoro::Task<std::optional<QDateTime>> ConnectionCodeLimitUsecase::getLockUntil()
{
    try {
        const QString text = co_await _persistenceService->loadStrDataLocal(QString::fromLatin1(kLockUntilKey));
        // An empty text is the stored form of no lock, so it is not logged as an error.
        if (text.isEmpty())
            co_return std::nullopt;
        auto lockUntil = parseLockUntil(text);
        // Text that cannot be parsed is logged and also gives no lock.
        if (!lockUntil)
            _logger.error("Invalid lock end: " + text.toStdString());
        co_return lockUntil;
    } catch (const GeneralException& e) {
        _logger.error(e.toString());
    }
    co_return std::nullopt;
}

QCoro::Task<> ConnectionCodeLimitUsecase::setLockUntil(std::optional<QDateTime> lockUntil)
{
    try {
        // A local, not a conditional in the awaited call: GCC 12 destroys such a temporary twice
        // when the call throws.
        const QString text = lockUntil ? formatLockUntil(*lockUntil) : QString();
        co_await _persistenceService->saveStrDataLocal(QString::fromLatin1(kLockUntilKey), text);
    } catch (const GeneralException& e) {
        _logger.error(e.toString());
    }
}

// Converted to local time first, so a UTC moment is written as local wall-clock time, matching how
// parseLockUntil reads it back.
QString ConnectionCodeLimitUsecase::formatLockUntil(const QDateTime& moment)
{
    // QDateTime keeps milliseconds only, so the microsecond digits never appear.
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

std::optional<QDateTime> ConnectionCodeLimitUsecase::parseLockUntil(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,6}))?$)"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // A QDate built from impossible values, such as month 13 or 31 February, is invalid and is
    // rejected below.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Pads the fraction and keeps its first three digits. A fraction of "5" becomes 500 ms,
    // "123456" becomes 123, and a missing fraction becomes 0.
    const int msec = (match.captured(7) + QStringLiteral("000000")).left(3).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), msec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Read as local time, matching the toLocalTime in formatLockUntil.
    return QDateTime(date, time, Qt::LocalTime);
}
