/*
 * Provides the real clock: local date-time from Qt, monotonic time from steady_clock, sleeps
 * through QCoro, and timers as single-shot QTimers owned by the returned object, so destroying
 * that object stops its timer.
 */
#include "Utility/clock.h"

#include <QCoroTimer>
#include <QTimer>

namespace {

class QtClockTimer : public ClockTimer {
public:
    QtClockTimer(std::chrono::milliseconds duration, std::function<void()> onTimeout)
    {
        _timer.setSingleShot(true);
        // Queued, so the owner may destroy this timer from the callback.
        QObject::connect(&_timer, &QTimer::timeout, &_timer, std::move(onTimeout), Qt::QueuedConnection);
        _timer.start(duration);
    }

private:
    QTimer _timer;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::chrono::milliseconds monotonicNow() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }
    QCoro::Task<> sleepFor(std::chrono::milliseconds duration) override { co_await QCoro::sleepFor(duration); }
    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds duration, std::function<void()> onTimeout) override
    {
        return std::make_unique<QtClockTimer>(duration, std::move(onTimeout));
    }
};

} // namespace

std::shared_ptr<Clock> systemClock()
{
    // Built on the first call; every later caller gets this same instance.
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}
