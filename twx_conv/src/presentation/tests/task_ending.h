#pragma once

#include "twx_conv/exceptions.h"

#include <QCoroTask>

#include <exception>

// Whether a task of the converter ended, and whether it ended because the converter was closed.
struct TaskEnding {
    bool ended = false;
    bool closed = false;
};

// Awaits the task and records how it ended; any other failure counts as ended, not closed.
template <typename T>
QCoro::Task<> recordEnding(QCoro::Task<T> task, TaskEnding& ending)
{
    try {
        co_await task;
    } catch (const ConverterClosedError&) {
        ending.closed = true;
    } catch (const std::exception&) {
    }
    ending.ended = true;
}
