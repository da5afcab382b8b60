#pragma once

#include "Model/UseCaseInterface/connection_code_limit_usecase_if.h"
#include "UI/State/published_state.h"
#include "Utility/logger.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

// Wrong connection codes in a row, and the end of the running lock as last loaded or set.
struct ConnectionCodeLimitState {
    int attemptCount = 0;
    std::optional<QDateTime> lockUntil;

    bool operator==(const ConnectionCodeLimitState&) const = default;
    // "ConnectionCodeLimitState(attemptCount: <n>, lockUntil: <date-time or null>)".
    QString toString() const;
};

// The lock's state for the whole run. Each operation publishes its new state first and then
// waits for the stored values to follow; every assignment notifies.
class ConnectionCodeLimitNotifier : public PublishedState<std::shared_ptr<const ConnectionCodeLimitState>> {
public:
    // Without a store the lock lasts for the run only: views built without the start-up's
    // registration.
    ConnectionCodeLimitNotifier();
    // Over the store the start-up hands in.
    explicit ConnectionCodeLimitNotifier(std::shared_ptr<ConnectionCodeLimitUsecaseIF> repository);

    const ConnectionCodeLimitState& value() const { return *state(); }

    QCoro::Task<> loadState();
    // Count + 1 and no lock end in memory; the stored lock end stays.
    QCoro::Task<> incrementAttemptCount();
    QCoro::Task<> setLockUntilTime(QDateTime lockUntil);
    // No lock end, in memory and stored; the count stays.
    QCoro::Task<> resetLockUntilTime();
    // Count 0 and no lock end in memory; the stored lock end stays.
    QCoro::Task<> resetState();

private:
    void publish(int attemptCount, std::optional<QDateTime> lockUntil);

    Logger _logger{"ConnectionCodeLimitNotifier"};
    std::shared_ptr<ConnectionCodeLimitUsecaseIF> _repository;
};

// The application's one lock notifier, registered at start-up over the product's settings
// store.
std::shared_ptr<ConnectionCodeLimitNotifier> connectionCodeLimitProvider();
