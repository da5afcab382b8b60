/*
 * Keeps the wrong-code count and the lock end in a persisted state notifier and maps the count to
 * a lock length. A lock runs as a timer from the injected clock. onLock fires when the timer
 * starts and onUnlock when it ends. initCheck resumes or clears a lock stored by an earlier run,
 * and countConnectionCodeError may start a new one. Clearing the stored end after a lock runs in
 * _tasks, which dispose awaits.
 */
#include "UI/ViewModel/connection_code_limit_manager.h"

ConnectionCodeLimitManager::ConnectionCodeLimitManager(std::shared_ptr<ConnectionCodeLimitNotifier> state,
                                                       std::function<void(int)> onLock, std::function<void()> onUnlock,
                                                       std::shared_ptr<Clock> clock)
    : _state(std::move(state)), _onLock(std::move(onLock)), _onUnlock(std::move(onUnlock)), _clock(std::move(clock))
{
}

std::optional<int> ConnectionCodeLimitManager::lockMinutes(int attemptCount)
{
    // Only exact counts lock. For example, 10 gives 1, 20 gives 5, 30 and 40 give 10, and 25 or 31
    // give nothing.
    if (attemptCount == 10)
        return 1;
    if (attemptCount == 20)
        return 5;
    if (attemptCount >= 30 && attemptCount % 10 == 0)
        return 10;
    return std::nullopt;
}

QCoro::Task<> ConnectionCodeLimitManager::initCheck()
{
    co_await _state->loadState();
    const auto lockUntil = _state->value().lockUntil;
    // No stored end means no lock to resume.
    if (!lockUntil)
        co_return;
    const auto minutes = lockMinutes(_state->value().attemptCount);
    // A stored end whose count maps to no lock length is left in storage untouched.
    if (!minutes)
        co_return;
    // For example, an end 3 minutes ahead resumes the lock for the remaining 3 minutes; an end
    // already passed is cleared instead.
    if (_clock->now() < *lockUntil) {
        _startTimer(*lockUntil, *minutes);
        co_return;
    }
    co_await _state->resetLockUntilTime();
}

QCoro::Task<> ConnectionCodeLimitManager::countConnectionCodeError()
{
    co_await _state->incrementAttemptCount();
    // The count is read after the increment. Going from 9 to 10 locks for 1 minute, with the end
    // stored as now plus 60 seconds before the timer starts.
    const auto minutes = lockMinutes(_state->value().attemptCount);
    if (!minutes)
        co_return;
    const QDateTime lockUntil = _clock->now().addSecs(*minutes * 60);
    co_await _state->setLockUntilTime(lockUntil);
    _startTimer(lockUntil, *minutes);
}

QCoro::Task<> ConnectionCodeLimitManager::resetConnectionCodeError()
{
    co_await _state->resetState();
}

QCoro::Task<> ConnectionCodeLimitManager::dispose()
{
    co_await _tasks.waitForAll();
}

void ConnectionCodeLimitManager::_startTimer(const QDateTime& lockUntil, int minutes)
{
    // Clamped at zero, so an end already passed fires the timer at once instead of passing a
    // negative duration.
    const auto remaining = std::chrono::milliseconds(std::max<qint64>(0, _clock->now().msecsTo(lockUntil)));
    // Any running timer is dropped before the new lock starts, so only one timer is live.
    _cancelTimer();
    _onLock(minutes);
    _lockTimer = _clock->startTimer(remaining, [this] { _endTimer(); });
}

void ConnectionCodeLimitManager::_cancelTimer()
{
    _lockTimer.reset();
}

void ConnectionCodeLimitManager::_endTimer()
{
    // The stored lock end is cleared in the background; the lock is already over for the user.
    _tasks.start(_state->resetLockUntilTime(), "Clearing the stored lock end");
    _onUnlock();
    _cancelTimer();
}
