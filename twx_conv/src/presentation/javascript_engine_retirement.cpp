/*
 * Finishes the threads of retired script engines on detached workers and counts them in shared
 * state that is never freed, so the application's exit can block until the count is zero.
 */
#include "presentation/javascript_engine_retirement.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

struct Retiring {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    bool waitsAtExit = false;
};

// Never destroyed: a retirement may still end while static objects go.
Retiring& retiring()
{
    static auto* const state = new Retiring;
    return *state;
}

} // namespace

namespace JavascriptEngineRetirement {

void finish(std::shared_ptr<QThread> thread, std::shared_ptr<JavascriptEngineHandle> engine,
            std::chrono::milliseconds grace)
{
    Retiring& state = retiring();
    {
        std::lock_guard lock(state.mutex);
        ++state.running;
        // The exit wait is registered once and only while an application object exists; waitForAll
        // clears the flag so a later application registers it again.
        if (!state.waitsAtExit && QCoreApplication::instance()) {
            qAddPostRoutine(waitForAll);
            state.waitsAtExit = true;
        }
    }
    std::thread([&state, thread = std::move(thread), engine = std::move(engine), grace]() mutable {
        if (!thread->wait(QDeadlineTimer(grace))) {
            // A script caught in a loop would keep the thread from ending.
            engine->interrupt();
            thread->wait();
        }
        // Thread and engine are released before the count drops, so a zero count means every
        // worker has let go of both.
        thread.reset();
        engine.reset();
        std::lock_guard lock(state.mutex);
        --state.running;
        state.ended.notify_all();
    }).detach();
}

void waitForAll()
{
    Retiring& state = retiring();
    std::unique_lock lock(state.mutex);
    state.ended.wait(lock, [&] { return state.running == 0; });
    state.waitsAtExit = false;
}

} // namespace JavascriptEngineRetirement
