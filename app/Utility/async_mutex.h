/*
 * A cooperative lock for coroutines on one thread: lock waits on the unlocked signal until the
 * flag is clear, sets it and returns a move-only guard whose destructor unlocks. A moved-from
 * guard holds null and unlocks nothing. Each waiter rechecks the flag on resuming, since an
 * earlier one may have taken it.
 */
#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

// Lets coroutines on the one event loop take turns across their waits.
class AsyncMutex : public QObject {
    Q_OBJECT
public:
    class Guard {
    public:
        explicit Guard(AsyncMutex* mutex) : _mutex(mutex) {}
        Guard(Guard&& other) noexcept : _mutex(std::exchange(other._mutex, nullptr)) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard()
        {
            if (_mutex)
                _mutex->unlock();
        }

    private:
        AsyncMutex* _mutex;
    };

    QCoro::Task<Guard> lock()
    {
        while (_locked)
            co_await qCoro(this, &AsyncMutex::unlocked);
        _locked = true;
        co_return Guard(this);
    }
    bool isLocked() const { return _locked; }

signals:
    void unlocked();

private:
    void unlock();

    bool _locked = false;
};
