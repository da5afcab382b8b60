#pragma once

#include "Utility/async_event.h"
#include "Utility/background_tasks.h"
#include "Utility/logger.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

// Waits on answers that their asker may stop waiting for, a dialog's say: a wait that is
// released ends at once without the answer, and what gives the answer runs on here until it
// ends by itself (the user or the window closes the dialog).
class AnswerGate {
public:
    explicit AnswerGate(Logger logger) : _answering(std::move(logger)) {}

    // Ends the waits open now; later waits wait for their answers again.
    void release();
    // Ends every wait now and every later one at once.
    void close();
    bool isClosed() const { return _isClosed; }

    // The answer, or none when the wait was released before it came.
    template <class T>
    QCoro::Task<std::optional<T>> answer(QCoro::Task<T> answering);
    // True when the task ended by itself, false when the wait was released first.
    QCoro::Task<bool> closed(QCoro::Task<> answering);

private:
    template <class T>
    struct Answer {
        std::optional<T> value;
        // Set by the answer or by a release, whichever comes first.
        AsyncEvent done;
    };

    template <class T>
    static QCoro::Task<> collect(QCoro::Task<T> answering, std::shared_ptr<Answer<T>> answer)
    {
        answer->value = co_await std::move(answering);
        answer->done.set();
    }

    bool _isClosed = false;
    std::vector<std::weak_ptr<AsyncEvent>> _waits;
    BackgroundTasks _answering;
};

template <class T>
QCoro::Task<std::optional<T>> AnswerGate::answer(QCoro::Task<T> answering)
{
    const auto answer = std::make_shared<Answer<T>>();
    _answering.start(collect(std::move(answering), answer), "answer");
    if (_isClosed)
        answer->done.set();
    if (!answer->done.isSet()) {
        std::erase_if(_waits, [](const std::weak_ptr<AsyncEvent>& wait) { return wait.expired(); });
        _waits.push_back(std::shared_ptr<AsyncEvent>(answer, &answer->done));
        co_await answer->done.wait();
    }
    co_return answer->value;
}
