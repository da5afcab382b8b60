/*
 * Drives a task to completion on the event loop through QCoro::waitFor and returns its result.
 * Both branches wrap the task in a coroutine that catches any exception into error, which is then
 * rethrown to the caller.
 */
#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

// QCoro::waitFor never returns when the task fails; this one rethrows the failure.
template <class T>
T waitOrThrow(QCoro::Task<T>&& task)
{
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr& e) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                e = std::current_exception();
            }
        }(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
    } else {
        // Optional because T need not be default constructible; it is filled only when the task
        // returns normally.
        std::optional<T> result;
        QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr& e, std::optional<T>& r) -> QCoro::Task<> {
            try {
                r = co_await std::move(t);
            } catch (...) {
                e = std::current_exception();
            }
        }(std::move(task), error, result));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}
