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
    explicit ThreadAnswer(QObject* resumeContext) : m_context(resumeContext) {}

    // Called once, from any thread.
    void set(T value)
    {
        std::coroutine_handle<> waiter;
        {
            std::lock_guard lock(m_mutex);
            m_value = std::move(value);
            waiter = m_waiter;
        }
        if (waiter)
            QMetaObject::invokeMethod(m_context, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }

    struct Awaiter {
        ThreadAnswer* answer;

        bool await_ready() const
        {
            std::lock_guard lock(answer->m_mutex);
            return answer->m_value.has_value();
        }
        bool await_suspend(std::coroutine_handle<> waiter)
        {
            std::lock_guard lock(answer->m_mutex);
            if (answer->m_value)
                return false;
            answer->m_waiter = waiter;
            return true;
        }
        T await_resume() { return std::move(*answer->m_value); }
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    QObject* const m_context;
    std::mutex m_mutex;
    std::optional<T> m_value;
    std::coroutine_handle<> m_waiter;
};
