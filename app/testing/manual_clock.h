#pragma once

#include "Utility/async_event.h"
#include "Utility/clock.h"

#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <map>
#include <memory>

// A clock that moves only when the test moves it. Waits and timers fall due in time order
// as advance() passes their moment; the event loop runs after each one, so the work they
// resume happens at that virtual moment. Like the system's, its local time can be set apart
// from the monotonic time, on which waits and timers run.
class ManualClock : public Clock, public std::enable_shared_from_this<ManualClock> {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(10, 0))) : _now(std::move(start)) {}

    QDateTime now() const override { return _now; }
    std::chrono::milliseconds monotonicNow() const override { return _monotonic; }

    // Sets the local time, as a user or a time service does; waits and timers keep their moments.
    void setLocalTime(QDateTime localTime) { _now = std::move(localTime); }

    QCoro::Task<> sleepFor(std::chrono::milliseconds duration) override
    {
        // Shared with the timer, so a wait whose owner is gone wakes nobody.
        auto wake = std::make_shared<AsyncEvent>();
        const auto handle = startTimer(duration, [wake] { wake->set(); });
        co_await wake->wait();
    }

    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds duration, std::function<void()> onTimeout) override
    {
        const int id = _nextId++;
        _due.emplace(id, Due{_monotonic + duration, std::move(onTimeout)});
        return std::make_unique<Handle>(weak_from_this(), id);
    }

    // Moves the time on, firing what falls due on the way.
    void advance(std::chrono::milliseconds duration)
    {
        const std::chrono::milliseconds target = _monotonic + duration;
        settle();
        for (;;) {
            auto next = _due.end();
            for (auto it = _due.begin(); it != _due.end(); ++it)
                if (it->second.at <= target && (next == _due.end() || it->second.at < next->second.at))
                    next = it;
            if (next == _due.end())
                break;
            moveTo(next->second.at);
            auto fire = std::move(next->second.onTimeout);
            _due.erase(next);
            fire();
            settle();
        }
        moveTo(target);
        settle();
    }

    // Steps the time on until done() holds, also letting other threads' events in; false
    // when the limit passed first.
    bool advanceUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds step = std::chrono::milliseconds(100),
                      std::chrono::milliseconds limit = std::chrono::minutes(2))
    {
        for (auto passed = std::chrono::milliseconds(0); !done(); passed += step) {
            if (passed > limit)
                return false;
            QThread::msleep(1);
            advance(step);
        }
        return true;
    }

private:
    struct Due {
        std::chrono::milliseconds at;
        std::function<void()> onTimeout;
    };

    class Handle : public ClockTimer {
    public:
        Handle(std::weak_ptr<ManualClock> clock, int id) : _clock(std::move(clock)), _id(id) {}
        ~Handle() override
        {
            if (const auto clock = _clock.lock())
                clock->_due.erase(_id);
        }

    private:
        std::weak_ptr<ManualClock> _clock;
        int _id;
    };

    void moveTo(std::chrono::milliseconds at)
    {
        _now = _now.addMSecs((at - _monotonic).count());
        _monotonic = at;
    }

    static void settle()
    {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    QDateTime _now;
    std::chrono::milliseconds _monotonic{0};
    std::map<int, Due> _due;
    int _nextId = 1;
};
