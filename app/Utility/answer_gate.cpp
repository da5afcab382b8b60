/*
 * Holds the gate's failure logging, release and close, and closed, which reuses answer by handing
 * it a bool task.
 */
#include "Utility/answer_gate.h"

namespace {

// Gives a void task a value, so answer<bool> yields true once it ends and none otherwise.
QCoro::Task<bool> endsWithTrue(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

} // namespace

// Must run inside a catch handler: the bare throw rethrows the exception being handled.
void AnswerGate::logFailure(const Logger& logger)
{
    try {
        throw;
    } catch (const std::exception& e) {
        logger.error(std::string("The question failed: ") + e.what());
    } catch (...) {
        logger.error("The question failed");
    }
}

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

QCoro::Task<bool> AnswerGate::closed(std::function<QCoro::Task<>()> ask)
{
    const std::optional<bool> ended = co_await answer<bool>([&ask] { return endsWithTrue(ask()); });
    co_return ended.has_value();
}
