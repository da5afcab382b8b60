/*
 * Implements the connection-code lock notifier: every operation builds a new immutable state and
 * publishes it at once, then, when a store is present, writes the changed value to it. loadState
 * reads both stored values and publishes them together; lockText gives the text used by toString
 * and the logs.
 */
#include "UI/State/connection_code_limit_state.h"

#include "Utility/service_locator.h"

namespace {

QString lockText(const std::optional<QDateTime>& lockUntil)
{
    // An absent lock end prints as the word null, so the text never comes out empty.
    return lockUntil ? lockUntil->toString(Qt::ISODateWithMs) : QStringLiteral("null");
}

} // namespace

QString ConnectionCodeLimitState::toString() const
{
    return "ConnectionCodeLimitState(attemptCount: " + QString::number(attemptCount) +
           ", lockUntil: " + lockText(lockUntil) + ")";
}

// Delegates with no store; every method then skips its store step and only publishes.
ConnectionCodeLimitNotifier::ConnectionCodeLimitNotifier() : ConnectionCodeLimitNotifier(nullptr) {}

ConnectionCodeLimitNotifier::ConnectionCodeLimitNotifier(std::shared_ptr<ConnectionCodeLimitUsecaseIF> repository)
    : PublishedState(std::make_shared<const ConnectionCodeLimitState>()), _repository(std::move(repository))
{
}

void ConnectionCodeLimitNotifier::publish(int attemptCount, std::optional<QDateTime> lockUntil)
{
    // A fresh const object each time, so anyone holding the previous pointer keeps an unchanged
    // snapshot.
    setState(
        std::make_shared<const ConnectionCodeLimitState>(ConnectionCodeLimitState{attemptCount, std::move(lockUntil)}));
}

QCoro::Task<> ConnectionCodeLimitNotifier::loadState()
{
    if (!_repository)
        co_return;
    const int count = co_await _repository->getConnectionCodeAttemptCount();
    // Both values are read before anything is published, so observers see them arrive in one
    // state, not one at a time.
    const std::optional<QDateTime> lockUntil = co_await _repository->getLockUntil();
    _logger.debug("loadState: " + std::to_string(count) + ", " + lockText(lockUntil).toStdString());
    publish(count, lockUntil);
}

QCoro::Task<> ConnectionCodeLimitNotifier::incrementAttemptCount()
{
    // Counts from the published value, not the store: with 2 in memory, 3 is published and then
    // written.
    const int count = value().attemptCount + 1;
    publish(count, std::nullopt);
    _logger.info("incrementAttemptCount: " + std::to_string(count));
    if (_repository)
        co_await _repository->setConnectionCodeAttemptCount(count);
}

QCoro::Task<> ConnectionCodeLimitNotifier::setLockUntilTime(QDateTime lockUntil)
{
    publish(value().attemptCount, lockUntil);
    _logger.info("setLockUntilTime: " + lockText(lockUntil).toStdString());
    if (_repository)
        co_await _repository->setLockUntil(lockUntil);
}

QCoro::Task<> ConnectionCodeLimitNotifier::resetLockUntilTime()
{
    publish(value().attemptCount, std::nullopt);
    if (_repository)
        co_await _repository->setLockUntil(std::nullopt);
}

QCoro::Task<> ConnectionCodeLimitNotifier::resetState()
{
    publish(0, std::nullopt);
    if (_repository)
        co_await _repository->setConnectionCodeAttemptCount(0);
}

std::shared_ptr<ConnectionCodeLimitNotifier> connectionCodeLimitProvider()
{
    return ServiceLocator::instance().obtain<ConnectionCodeLimitNotifier>();
}
