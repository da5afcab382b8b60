#pragma once

#include "UI/State/connection_code_limit_state.h"
#include "Utility/background_tasks.h"
#include "Utility/clock.h"
#include "Utility/logger.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// Locks code entry after wrong connection codes: 1 minute at the 10th in a row, 5 at the 20th,
// 10 at the 30th and every further multiple of 10. Its owner shows the lock on onLock(minutes)
// and removes it on onUnlock().
class ConnectionCodeLimitManager {
public:
    ConnectionCodeLimitManager(std::shared_ptr<ConnectionCodeLimitNotifier> state, std::function<void(int)> onLock,
                               std::function<void()> onUnlock, std::shared_ptr<Clock> clock = systemClock());
    ConnectionCodeLimitManager(const ConnectionCodeLimitManager&) = delete;
    ConnectionCodeLimitManager& operator=(const ConnectionCodeLimitManager&) = delete;

    // Lock length in minutes for a count of wrong codes, or nothing.
    static std::optional<int> lockMinutes(int attemptCount);

    // Resumes a stored lock that has not ended yet; clears one that has.
    QCoro::Task<> initCheck();
    // One more wrong code; may start a lock.
    QCoro::Task<> countConnectionCodeError();
    // A successful connection: the count goes back to 0; a running lock runs on.
    QCoro::Task<> resetConnectionCodeError();

    // Awaits the stored lock end's clearing when it is still being written.
    QCoro::Task<> dispose();

    int attemptCount() const { return _state->value().attemptCount; }
    bool isLocked() const { return _lockTimer != nullptr; }

private:
    void _startTimer(const QDateTime& lockUntil, int minutes);
    void _cancelTimer();
    void _endTimer();

    std::shared_ptr<ConnectionCodeLimitNotifier> _state;
    std::function<void(int)> _onLock;
    std::function<void()> _onUnlock;
    std::shared_ptr<Clock> _clock;
    std::unique_ptr<ClockTimer> _lockTimer;
    Logger _logger{"ConnectionCodeLimitManager"};
    BackgroundTasks _tasks{_logger};
};
