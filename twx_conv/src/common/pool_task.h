#pragma once

#include "runtime/thread_answer.h"
#include "twx_conv/exceptions.h"

#include <QObject>
#include <QThreadPool>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// What work without a result answers.
struct WorkDone {};

// Runs `work` on a thread of the pool and resumes the caller on the thread of `context` with
// its result, or with the exception it threw; the caller's event loop goes on meanwhile. The
// caller keeps what the work uses alive until it resumes, and `context` until the pool's work
// has ended. When `context` goes first, the caller resumes as it goes, with ConverterClosedError.
template <typename Work>
auto onPool(QThreadPool& pool, QObject& context, Work work) -> QCoro::Task<
    std::conditional_t<std::is_void_v<std::invoke_result_t<Work&>>, WorkDone, std::invoke_result_t<Work&>>>
{
    using Result =
        std::conditional_t<std::is_void_v<std::invoke_result_t<Work&>>, WorkDone, std::invoke_result_t<Work&>>;
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    auto answer = std::make_shared<ThreadAnswer<Outcome>>(&context);
    // An answer set now would never resume the caller: it resumes on the context's thread.
    const QMetaObject::Connection closing =
        QObject::connect(&context, &QObject::destroyed, [weak = std::weak_ptr<ThreadAnswer<Outcome>>(answer)] {
            if (const auto abandoned = weak.lock())
                abandoned->abandon(std::make_exception_ptr(ConverterClosedError()));
        });
    pool.start([answer, work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
                work();
                outcome.value = WorkDone{};
            } else {
                outcome.value = work();
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        answer->set(std::move(outcome));
    });
    Outcome outcome = co_await answer->wait();
    QObject::disconnect(closing);
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}
