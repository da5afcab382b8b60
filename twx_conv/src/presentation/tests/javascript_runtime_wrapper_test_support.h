#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

// Runs a task to its end in a nested event loop. Unlike QCoro::waitFor it passes the task's
// exception on to the caller instead of leaving the loop running for ever.
template <typename T>
T runTask(QCoro::Task<T>&& task)
{
    std::exception_ptr error;
    std::optional<T> value;
    auto guarded = [&]() -> QCoro::Task<> {
        try {
            T result = co_await task;
            value.emplace(std::move(result));
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(guarded());
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void runTask(QCoro::Task<>&& task)
{
    std::exception_ptr error;
    auto guarded = [&]() -> QCoro::Task<> {
        try {
            co_await task;
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(guarded());
    if (error)
        std::rethrow_exception(error);
}
