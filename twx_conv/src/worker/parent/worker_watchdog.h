#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>

// Holds a running worker within its bounds at every moment, from its start until it is ended,
// whether or not the parent waits on it, and whatever the parent's event loop does: on a thread
// of its own, which looks at the worker's resident memory, its threads and its CPU time every
// look period (10 ms in use), and which a CPU-time timer of the kernel on the worker's process
// clock wakes as the worker passes its CPU budget (SIGXCPU ignored, handled or blocked in the
// worker changes nothing). The memory looked at is the worker's peak (the kernel's high-water
// mark), so memory held and let go between two looks counts as well. A worker past a bound is
// killed at once through a descriptor of its process (pidfd), so a pid used again is never hit,
// and the bound it broke is kept for the parent to tell.
class WorkerWatchdog {
public:
    // Watches the child `pid`, not yet reaped, allowed `cpu` of CPU time from now, looking at it
    // every `lookPeriod`; throws std::system_error when the kernel refuses the descriptor, the
    // timer or the thread.
    WorkerWatchdog(pid_t pid, std::uint64_t residentBytes, std::chrono::milliseconds cpu,
                   std::chrono::milliseconds lookPeriod);
    // Stops watching; the worker runs on unwatched.
    ~WorkerWatchdog();

    WorkerWatchdog(const WorkerWatchdog&) = delete;
    WorkerWatchdog& operator=(const WorkerWatchdog&) = delete;

    // Allows the worker `cpu` of CPU time from now, in place of what it had left: a wait's budget,
    // which runs on until the next wait.
    void allowCpu(std::chrono::milliseconds cpu);
    // Looks at the worker's peak memory now, from any thread, as the watchdog's own looks do:
    // true once the worker is ended for a bound (this one or another).
    bool lookAtMemory();
    // The bound the worker broke ("used more than …"), once this has ended it for it.
    std::optional<std::string> brokenBound() const;
    // The worker's peak resident memory (VmHWM) as last seen, in KiB.
    std::int64_t peakKiB() const { return _peakKiB; }
    // The CPU time the worker has used, all its threads', read now while it is not reaped, else
    // as last seen: at every look, and as this ends it.
    std::chrono::milliseconds cpuUsed();

private:
    // Stops the timer and the thread, and lets the descriptor go.
    void stop();
    void run();
    // Ends the worker for `bound`, unless it is gone or ended already; with _mutex held.
    void end(const std::string& bound);
    // Looks at the worker's memory and threads; true once it has ended it.
    bool look();
    // The timer's signal came: ends the worker when the budget armed last has run out.
    bool cpuSpent();
    // Reads the worker's process clock into _cpuSeen.
    void lookAtCpu();

    const pid_t _pid;
    const std::uint64_t _residentBytes;
    const std::chrono::milliseconds _lookPeriod;
    int _pidfd = -1;
    clockid_t _clock{}; // the worker's process clock
    timer_t _timer{};
    bool _timerMade = false;
    std::atomic<std::int64_t> _peakKiB{0};
    std::atomic<std::int64_t> _cpuSeenNs{0};
    std::atomic<bool> _stopping{false};
    mutable std::mutex _mutex;
    std::condition_variable _started;
    pid_t _threadId = 0;                     // the thread's id, once it has the signal blocked
    std::chrono::milliseconds _cpuBudget{0}; // as armed last
    std::optional<std::string> _broken;
    // When the worker's main thread was first seen ended while another ran on (the thread's own).
    std::optional<std::chrono::steady_clock::time_point> _mainEndedAt;
    std::thread _thread;
};
