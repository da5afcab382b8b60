#include "Utility/answer_gate.h"

void AnswerGate::release()
{
    // Each set resumes its waiter at once, which may start another wait: take the list first.
    const auto waits = std::exchange(_waits, {});
    for (const auto& wait : waits)
        if (const auto done = wait.lock())
            done->set();
}

void AnswerGate::close()
{
    _isClosed = true;
    release();
}

QCoro::Task<bool> AnswerGate::closed(QCoro::Task<> answering)
{
    const std::optional<bool> ended = co_await answer([](QCoro::Task<> task) -> QCoro::Task<bool> {
        co_await std::move(task);
        co_return true;
    }(std::move(answering)));
    co_return ended.has_value();
}
