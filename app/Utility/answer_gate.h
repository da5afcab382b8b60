#pragma once

#include "Utility/async_event.h"
#include "Utility/background_tasks.h"
#include "Utility/logger.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Waits on answers that their asker may stop waiting for, a dialog's say: a wait that is
// released ends at once without the answer, and what gives the answer runs on here until it
// ends by itself (the user or the window closes the dialog). Once closed, nothing is asked.
class AnswerGate {
public:
    explicit AnswerGate(Logger logger) : _logger(logger), _answering(std::move(logger)) {}

    // Ends the waits open now; later waits wait for their answers again.
    void release();
    // Ends every wait now, and later questions are not asked until it is reopened.
    void close();
    void reopen() { _isClosed = false; }
    bool isClosed() const { return _isClosed; }

    // The answer, or none when the wait was released before it came, the gate was closed
    // (ask is then not called) or the asking failed.
    template <class T>
    QCoro::Task<std::optional<T>> answer(std::function<QCoro::Task<T>()> ask);
    // True when the task ended by itself, false when it was not asked, was released first or failed.
    QCoro::Task<bool> closed(std::function<QCoro::Task<>()> ask);

private:
    template <class T>
    struct Answer {
        std::optional<T> value;
        // Set by the answer, its failure or a release, whichever comes first.
        AsyncEvent done;
    };

    template <class T>
    static QCoro::Task<> collect(QCoro::Task<T> answering, std::shared_ptr<Answer<T>> answer, Logger logger)
    {
        try {
            answer->value = co_await std::move(answering);
        } catch (...) {
            logFailure(logger);
        }
        answer->done.set();
    }
    // Logs the failure being handled, whatever was thrown: any of them ends the wait.
    static void logFailure(const Logger& logger);

    bool _isClosed = false;
    std::vector<std::weak_ptr<AsyncEvent>> _waits;
    Logger _logger;
    BackgroundTasks _answering;
};

template <class T>
QCoro::Task<std::optional<T>> AnswerGate::answer(std::function<QCoro::Task<T>()> ask)
{
    if (_isClosed)
        co_return std::nullopt;
    const auto answer = std::make_shared<Answer<T>>();
    QCoro::Task<T> answering;
    try {
        answering = ask();
    } catch (...) {
        logFailure(_logger);
        co_return std::nullopt;
    }
    _answering.start(collect(std::move(answering), answer, _logger), "answer");
    if (!answer->done.isSet()) {
        std::erase_if(_waits, [](const std::weak_ptr<AsyncEvent>& wait) { return wait.expired(); });
        _waits.push_back(std::shared_ptr<AsyncEvent>(answer, &answer->done));
        co_await answer->done.wait();
    }
    co_return answer->value;
}
