#pragma once

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

// One answer of a worker thread, awaited on the caller's thread. The awaiter holds the answer
// by raw pointer: GCC 12 destroys a co_await operand twice, which an awaiter owning a QFuture
// (as QCoro's does) does not survive. The caller keeps the answer alive while it waits.
template <typename T>
class ThreadAnswer {
public:
    // `resumeContext` lives on the caller's thread; the waiting coroutine resumes there.
    explicit ThreadAnswer(QObject* resumeContext) : _context(resumeContext) {}

    // Called once, from any thread. The resume is posted under the lock: once abandon has
    // returned, the context is never touched again, so it may go while the worker still runs.
    void set(T value)
    {
        std::lock_guard lock(_mutex);
        _value = std::move(value);
        if (_waiter)
            QMetaObject::invokeMethod(
                _context, [waiter = _waiter, resumed = _resumed] { resumeOnce(waiter, *resumed); },
                Qt::QueuedConnection);
    }

    // Ends the wait without the answer, for an owner whose worker has stopped: the waiting
    // coroutine resumes on this call (a later one at once) and its wait throws `error`. It
    // does not need the caller's event loop, which may not run again.
    void abandon(std::exception_ptr error)
    {
        std::coroutine_handle<> waiter;
        {
            std::lock_guard lock(_mutex);
            _error = std::move(error);
            waiter = std::exchange(_waiter, {});
        }
        if (waiter)
            resumeOnce(waiter, *_resumed);
    }

    struct Awaiter {
        ThreadAnswer* answer;

        bool await_ready() const
        {
            std::lock_guard lock(answer->_mutex);
            return answer->_value || answer->_error;
        }
        bool await_suspend(std::coroutine_handle<> waiter)
        {
            std::lock_guard lock(answer->_mutex);
            if (answer->_value || answer->_error)
                return false;
            answer->_waiter = waiter;
            return true;
        }
        T await_resume()
        {
            if (answer->_error)
                std::rethrow_exception(answer->_error);
            return std::move(*answer->_value);
        }
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    // The queued resume may still arrive after an abandoned waiter has resumed and gone.
    static void resumeOnce(std::coroutine_handle<> waiter, std::atomic_bool& resumed)
    {
        if (!resumed.exchange(true))
            waiter.resume();
    }

    QObject* const _context;
    std::mutex _mutex;
    std::optional<T> _value;
    std::exception_ptr _error;
    std::coroutine_handle<> _waiter;
    const std::shared_ptr<std::atomic_bool> _resumed = std::make_shared<std::atomic_bool>(false);
};
