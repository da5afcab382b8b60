#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>

// Runs a task to its end on a nested event loop and answers its result or rethrows its failure
// (QCoro::waitFor alone never returns when the task throws).
namespace testtask {

template<typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* failure)
{
    try {
        result->emplace(co_await task);
    } catch (...) {
        *failure = std::current_exception();
    }
}

template<typename T>
T run(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr failure;
    QCoro::waitFor(capture(std::move(task), &result, &failure));
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

} // namespace testtask
