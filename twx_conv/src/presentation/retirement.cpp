/*
 * Runs the endings of work left behind. finish counts each ending and starts it on a detached
 * thread, which lowers the count and wakes the waiters when it is done. waitForAll blocks until
 * the count is zero or the deadline passes. The shared state lives in one heap object that is
 * never freed. The first finish made while a QCoreApplication exists registers waitForAll as a
 * post routine.
 */
#include "presentation/retirement.h"

#include "common/log.h"

#include <QCoreApplication>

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

// Never destroyed: an ending may still run while static objects go.
Retiring& retiring()
{
    static auto* const state = new Retiring;
    return *state;
}

} // namespace

namespace Retirement {

void finish(std::function<void()> ending)
{
    Retiring& state = retiring();
    {
        std::lock_guard lock(state.mutex);
        ++state.running;
        // The flag keeps the exit wait to one registration until a wait clears it, so the
        // application's teardown waits for the endings.
        if (!state.waitsAtExit && QCoreApplication::instance()) {
            qAddPostRoutine([] { waitForAll(); });
            state.waitsAtExit = true;
        }
    }
    std::thread([&state, ending = std::move(ending)]() mutable {
        ending();
        // What it owned goes here too.
        ending = nullptr;
        std::lock_guard lock(state.mutex);
        --state.running;
        state.ended.notify_all();
    }).detach();
}

bool waitForAll(std::chrono::milliseconds deadline)
{
    Retiring& state = retiring();
    std::unique_lock lock(state.mutex);
    const bool allEnded = state.ended.wait_for(lock, deadline, [&] { return state.running == 0; });
    // Cleared so that a later finish registers the exit wait again.
    state.waitsAtExit = false;
    if (!allEnded) {
        const int running = state.running;
        lock.unlock();
        Log::warn("Retired work still runs past the wait; it is left to the process's end.", [&] {
            return Log::Data{{"running", running}, {"waitedMs", deadline.count()}};
        });
    }
    return allEnded;
}

} // namespace Retirement
