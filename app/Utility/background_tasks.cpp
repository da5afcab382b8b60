/*
 * Starts coroutines without awaiting them, wrapping each in runOwned, which logs a failure under
 * the task's name and then decrements the shared running count, emitting idle when it reaches
 * zero.
 */
#include "Utility/background_tasks.h"

#include <QCoroSignal>

namespace {

QCoro::Task<> runOwned(QCoro::Task<> task, std::string name, std::shared_ptr<background_tasks_detail::Count> count,
                       Logger logger)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        logger.error(name + " failed: " + e.what());
    } catch (...) {
        logger.error(name + " failed");
    }
    // The count is shared, so this step still works after the BackgroundTasks object is gone.
    if (--count->running == 0)
        emit count->idle();
}

} // namespace

BackgroundTasks::BackgroundTasks(Logger logger) : _logger(std::move(logger)) {}

BackgroundTasks::~BackgroundTasks()
{
    if (_count->running > 0)
        _logger.error(std::to_string(_count->running) + " background task(s) still running at disposal");
}

void BackgroundTasks::start(QCoro::Task<> task, std::string name)
{
    ++_count->running;
    // The wrapper's frame frees itself when the task ends.
    runOwned(std::move(task), std::move(name), _count, _logger);
}

QCoro::Task<> BackgroundTasks::waitForAll()
{
    // The local copy keeps the count alive across the waits; the loop rechecks because a new task
    // may start before this resumes.
    const auto count = _count;
    while (count->running > 0)
        co_await qCoro(count.get(), &background_tasks_detail::Count::idle);
}
