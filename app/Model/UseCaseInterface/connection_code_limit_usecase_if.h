#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <optional>

// The stored count of wrong connection codes in a row and the end of a running lock. No
// operation fails: read failures give 0 or no lock, write failures are only logged.
class ConnectionCodeLimitUsecaseIF {
public:
    virtual ~ConnectionCodeLimitUsecaseIF() = default;

    virtual QCoro::Task<int> getConnectionCodeAttemptCount() = 0;
    virtual QCoro::Task<> setConnectionCodeAttemptCount(int count) = 0;
    virtual QCoro::Task<std::optional<QDateTime>> getLockUntil() = 0;
    virtual QCoro::Task<> setLockUntil(std::optional<QDateTime> lockUntil) = 0;
};
