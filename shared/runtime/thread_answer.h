#pragma once

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <mutex>
#include <optional>

// One answer of a worker thread, awaited on the caller's thread. The awaiter holds the answer
// by raw pointer: GCC 12 destroys a co_await operand twice, which an awaiter owning a QFuture
// (as QCoro's does) does not survive. The caller keeps the answer alive while it waits.
template <typename T>
class ThreadAnswer {
public:
    // `resumeContext` lives on the caller's thread; the waiting coroutine resumes there.
    explicit ThreadAnswer(QObject* resumeContext) : _context(resumeContext) {}

    // Called once, from any thread.
    void set(T value)
    {
        std::coroutine_handle<> waiter;
        {
            std::lock_guard lock(_mutex);
            _value = std::move(value);
            waiter = _waiter;
        }
        if (waiter)
            QMetaObject::invokeMethod(_context, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    struct Awaiter {
        ThreadAnswer* answer;

        bool await_ready() const
        {
            std::lock_guard lock(answer->_mutex);
            return answer->_value.has_value();
        }
        bool await_suspend(std::coroutine_handle<> waiter)
        {
            std::lock_guard lock(answer->_mutex);
            if (answer->_value)
                return false;
            answer->_waiter = waiter;
            return true;
        }
        T await_resume() { return std::move(*answer->_value); }
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    QObject* const _context;
    std::mutex _mutex;
    std::optional<T> _value;
    std::coroutine_handle<> _waiter;
};
