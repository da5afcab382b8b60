#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

// A running one-shot timer; destroying it cancels the timer.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
};

// Where the connection logic takes its time from: the present moment, waits and one-shot
// timers. Tests hand in a clock of their own that they move forward by hand.
class Clock {
public:
    virtual ~Clock() = default;

    // Local date-time, for what is shown or stored; it jumps when the system time is changed.
    virtual QDateTime now() const = 0;
    // Time on a monotonic clock from a fixed start, for durations; it never jumps.
    virtual std::chrono::milliseconds monotonicNow() const = 0;
    virtual QCoro::Task<> sleepFor(std::chrono::milliseconds duration) = 0;
    virtual std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds duration,
                                                   std::function<void()> onTimeout) = 0;
};

// The wall clock and the event loop's timers.
std::shared_ptr<Clock> systemClock();
