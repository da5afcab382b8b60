#pragma once

// Questions and waits that tests start, answer, and then look at: their waiters resume through
// the event loop.

#include <QCoreApplication>
#include <QCoroTask>

#include <optional>
#include <utility>

// A few rounds of the event loop, in which resumed waiters run.
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Awaits the task and keeps what it gave for the test to look at.
template <class T>
QCoro::Task<> collect(QCoro::Task<T> task, std::optional<T>& answer)
{
    answer = co_await std::move(task);
}
