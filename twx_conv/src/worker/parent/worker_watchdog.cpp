#include "worker/parent/worker_watchdog.h"

#include "worker/parent/worker_usage.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

// glibc before 2.38 names no field for the thread that SIGEV_THREAD_ID signals.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace {

using std::chrono::milliseconds;

// How long a worker's main thread must be seen ended while another runs on. A worker dying on a
// signal that dumps core looks so for a moment: its threads wait for the dump, their SIGKILL
// taken and not yet on their way out, while the main thread, which dumped, ends first.
constexpr milliseconds kMainEndedFor{100};

// The timer's signal goes to the watchdog's thread alone, which blocks it and takes it with
// sigtimedwait: no handler of the process sees it.
int expirySignal()
{
    return SIGRTMIN + 1;
}

std::system_error systemError(int error, const char* what)
{
    return std::system_error(error, std::generic_category(), what);
}

} // namespace

WorkerWatchdog::WorkerWatchdog(pid_t pid, std::uint64_t residentBytes, milliseconds cpu, milliseconds lookPeriod)
    : _pid(pid), _residentBytes(residentBytes), _lookPeriod(lookPeriod)
{
    // Opened while the worker cannot have been reaped (the event loop reaps it): the descriptor
    // is of this process, whatever later takes its pid.
    _pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (_pidfd < 0)
        throw systemError(errno, "pidfd_open");
    // The worker's process clock: the CPU time of all its threads, those that ended too. The
    // kernel lets any process time another's.
    if (const int error = ::clock_getcpuclockid(pid, &_clock); error != 0) {
        ::close(_pidfd);
        throw systemError(error, "clock_getcpuclockid");
    }
    try {
        _thread = std::thread([this] { run(); });
    } catch (...) {
        ::close(_pidfd);
        throw;
    }
    sigevent expiry{};
    expiry.sigev_notify = SIGEV_THREAD_ID;
    expiry.sigev_signo = expirySignal();
    {
        std::unique_lock lock(_mutex);
        _started.wait(lock, [this] { return _threadId != 0; });
        expiry.sigev_notify_thread_id = _threadId;
    }
    if (::timer_create(_clock, &expiry, &_timer) != 0) {
        const int error = errno;
        stop();
        throw systemError(error, "timer_create");
    }
    _timerMade = true;
    allowCpu(cpu);
}

WorkerWatchdog::~WorkerWatchdog()
{
    stop();
}

void WorkerWatchdog::stop()
{
    // No expiry comes after this, and one on its way dies with the thread.
    if (_timerMade)
        ::timer_delete(_timer);
    _stopping = true;
    ::pthread_kill(_thread.native_handle(), expirySignal());
    _thread.join();
    ::close(_pidfd);
}

void WorkerWatchdog::allowCpu(milliseconds cpu)
{
    // A zero time would disarm the timer.
    const milliseconds budget = std::max(cpu, milliseconds(1));
    itimerspec expiry{};
    expiry.it_value.tv_sec = static_cast<time_t>(budget.count() / 1000);
    expiry.it_value.tv_nsec = static_cast<long>(budget.count() % 1000) * 1'000'000;
    const std::lock_guard lock(_mutex);
    _cpuBudget = budget;
    // Counted from the CPU time the worker has now.
    ::timer_settime(_timer, 0, &expiry, nullptr);
}

milliseconds WorkerWatchdog::cpuUsed()
{
    lookAtCpu();
    return std::chrono::duration_cast<milliseconds>(std::chrono::nanoseconds(_cpuSeenNs.load()));
}

void WorkerWatchdog::lookAtCpu()
{
    timespec used{};
    if (::clock_gettime(_clock, &used) != 0)
        return;
    // Read first, then asked whether the worker is still unreaped: only a reaped worker's pid can
    // be another's, so what was read is this worker's.
    if (::syscall(SYS_pidfd_send_signal, _pidfd, 0, nullptr, 0) != 0)
        return;
    const std::int64_t ns = std::int64_t(used.tv_sec) * 1'000'000'000 + used.tv_nsec;
    std::int64_t seen = _cpuSeenNs.load();
    while (ns > seen && !_cpuSeenNs.compare_exchange_weak(seen, ns)) {
    }
}

std::optional<std::string> WorkerWatchdog::brokenBound() const
{
    const std::lock_guard lock(_mutex);
    return _broken;
}

void WorkerWatchdog::run()
{
    sigset_t expiry;
    sigemptyset(&expiry);
    sigaddset(&expiry, expirySignal());
    ::pthread_sigmask(SIG_BLOCK, &expiry, nullptr);
    {
        const std::lock_guard lock(_mutex);
        _threadId = ::gettid();
    }
    _started.notify_all();
    const std::chrono::seconds seconds = std::chrono::floor<std::chrono::seconds>(_lookPeriod);
    const timespec period{static_cast<time_t>(seconds.count()),
                          static_cast<long>(std::chrono::nanoseconds(_lookPeriod - seconds).count())};
    while (true) {
        siginfo_t signal{};
        const int got = ::sigtimedwait(&expiry, &signal, &period);
        if (_stopping)
            return;
        if (got == expirySignal() && signal.si_code == SI_TIMER ? cpuSpent() : look())
            return;
    }
}

bool WorkerWatchdog::lookAtMemory()
{
    // The peak, not the memory held now: a picture decoded and let go within a few milliseconds
    // passed the bound all the same.
    const std::int64_t peak = workerPeakKiB(_pid);
    _peakKiB = std::max<std::int64_t>(_peakKiB, peak);
    const std::lock_guard lock(_mutex);
    if (_residentBytes > 0 && static_cast<std::uint64_t>(peak) * 1024 > _residentBytes)
        end("used more than " + std::to_string(_residentBytes / (1024 * 1024)) + " MiB of memory");
    return _broken.has_value();
}

bool WorkerWatchdog::look()
{
    lookAtCpu();
    if (lookAtMemory())
        return true;
    const std::lock_guard lock(_mutex);
    // Such a worker answers nothing more (its event loop was on that thread), but its other
    // threads could run on.
    if (!workerMainThreadEnded(_pid)) {
        _mainEndedAt.reset();
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!_mainEndedAt)
        _mainEndedAt = now;
    if (now - *_mainEndedAt < kMainEndedFor)
        return false;
    end("ended its main thread while its other threads ran on");
    return true;
}

bool WorkerWatchdog::cpuSpent()
{
    const std::lock_guard lock(_mutex);
    // The signal of a budget since replaced: the worker passed it as the next wait began, and
    // has that wait's budget now.
    itimerspec left{};
    if (::timer_gettime(_timer, &left) == 0 && (left.it_value.tv_sec != 0 || left.it_value.tv_nsec != 0))
        return false;
    end("used more than " + std::to_string(_cpuBudget.count()) + " ms of CPU time");
    return true;
}

void WorkerWatchdog::end(const std::string& bound)
{
    if (_broken)
        return;
    _peakKiB = std::max<std::int64_t>(_peakKiB, workerPeakKiB(_pid));
    lookAtCpu();
    // A worker that is gone already ended otherwise, and broke nothing here.
    if (::syscall(SYS_pidfd_send_signal, _pidfd, SIGKILL, nullptr, 0) == 0)
        _broken = bound;
}
