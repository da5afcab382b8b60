/*
 * Set is one-shot and emits changed only once; waits loop on changed, which the waitFor timer also
 * emits, so each resume checks again why it woke.
 */
#include "Utility/async_event.h"

void AsyncEvent::set()
{
    if (_set)
        return;
    _set = true;
    emit changed();
}

QCoro::Task<> AsyncEvent::wait()
{
    while (!_set)
        co_await qCoro(this, &AsyncEvent::changed);
}

QCoro::Task<bool> AsyncEvent::waitFor(Clock& clock, std::chrono::milliseconds timeout)
{
    bool timedOut = false;
    const auto timer = clock.startTimer(timeout, [this, &timedOut] {
        timedOut = true;
        emit changed();
    });
    while (!_set && !timedOut)
        co_await qCoro(this, &AsyncEvent::changed);
    co_return _set;
}
