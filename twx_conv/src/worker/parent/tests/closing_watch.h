#pragma once

#include "twx_conv/exceptions.h"
#include "worker/parent/worker_presentation_converter.h"

#include <qcorotask.h>

// What became of work started on a converter that a test may close under it.
struct ClosingWatch {
    bool ended = false;
    bool closed = false;
};

// The converter's start, watched.
inline QCoro::Task<> watchedStart(WorkerPresentationConverter& converter, ClosingWatch& watch)
{
    try {
        co_await converter.init({});
    } catch (const ConverterClosedError&) {
        watch.closed = true;
    }
    watch.ended = true;
}
