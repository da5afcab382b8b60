#include "worker/parent/worker_limits.h"

#include "common/address_sanitizer.h"
#include "twx2/twx2_limits.h"

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

int workerSlowdown()
{
    // The tests run Debug and sanitizer builds, unoptimised and several times slower, on loaded
    // machines of two cores.
#ifdef NDEBUG
    const bool optimised = true;
#else
    const bool optimised = false;
#endif
    return underAddressSanitizer() ? 8 : optimised ? 1 : 4;
}

std::chrono::milliseconds workerCpuBudget(std::chrono::milliseconds base, std::chrono::milliseconds perMiB,
                                          std::int64_t bytes)
{
    constexpr std::int64_t kMiB = 1024 * 1024;
    return base + std::chrono::milliseconds((perMiB.count() * std::max<std::int64_t>(bytes, 0) + kMiB - 1) / kMiB);
}

WorkerLimits defaultWorkerLimits()
{
    using std::chrono::milliseconds;
    const int slower = workerSlowdown();
    WorkerLimits limits;
    limits.addressSpaceBytes = underAddressSanitizer() ? 0 : kWorkerAddressSpaceBytes;
    limits.dataBytes = underAddressSanitizer() ? 0 : kWorkerDataBytes;
    limits.stackBytes = kWorkerStackBytes;
    // With the application's own memory the worker stays within 512 MiB; the converter's budget
    // is what this leaves beyond what a worker holds before any file (Twx2Limits). The sanitizer
    // keeps freed memory in quarantine (256 MiB) and its shadow besides.
    limits.residentBytes = underAddressSanitizer() ? 1024ULL * 1024 * 1024 : Twx2Limits::kWorkerResidentBytes;
    // CPU time of all the worker's threads, Release, at load 9 to 11 on 8 cores: a start takes
    // 60 to 140 ms; reading a file 60 to 100 ms for the bench's files of 1.5 MiB, 0.3 to 0.6 s
    // for a heavy meeting's files of 110 KB (2,000 strokes), 1.5 s for one file of 100 pages of
    // 400 strokes (2.2 MiB), 4.6 s for the slowest hostile file (600 KB of transform pieces), 4.9 s
    // for 40 pictures of 1 x 1,000,000 pixels on 8 cores (their decodes' page faults cost more
    // system time the more threads share them), so a file's base is twice that; a
    // conversion 0.6 to 1.1 s for the bench's 20 files, 1.2 s for a heavy meeting, 6.4 s when a
    // picture does not decode and every slide is built again (2.1 MiB), 4.6 s for 28 shown
    // pictures of 4096 x 4096 (0.34 MiB).
    limits.startCpu = milliseconds(2000 * slower);
    limits.fileCpu = milliseconds(10000 * slower);
    limits.fileCpuPerMiB = milliseconds(5000 * slower);
    limits.conversionCpu = milliseconds(20000 * slower);
    limits.conversionCpuPerMiB = milliseconds(8000 * slower);
    // A worker lives for one presentation: twenty files and a conversion with its retries, at
    // most some 15 minutes of the budgets above for the largest. An hour only keeps a worker
    // from granting itself more than the parent's budgets give; those end it long before.
    limits.lifeCpu = std::chrono::hours(1) * slower;
    // A worker at work moves its CPU time every few milliseconds, even on a loaded machine.
    limits.stall = milliseconds(5000);
    limits.wall = milliseconds(30000 * slower);
    // A killed worker is gone within a few milliseconds; closing a converter waits 100 ms at most.
    limits.reap = milliseconds(50);
    return limits;
}

void applyWorkerLimits(const WorkerLimits& limits) noexcept
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (limits.addressSpaceBytes > 0) {
        const rlimit space{limits.addressSpaceBytes, limits.addressSpaceBytes};
        ::setrlimit(RLIMIT_AS, &space);
    }
    if (limits.dataBytes > 0) {
        const rlimit data{limits.dataBytes, limits.dataBytes};
        ::setrlimit(RLIMIT_DATA, &data);
    }
    rlimit stack{};
    if (limits.stackBytes > 0 && ::getrlimit(RLIMIT_STACK, &stack) == 0) {
        stack.rlim_cur = stack.rlim_max = std::min<rlim_t>(limits.stackBytes, stack.rlim_max);
        ::setrlimit(RLIMIT_STACK, &stack);
    }
    if (limits.lifeCpu > std::chrono::seconds(0)) {
        // The soft limit at the hard one: the kernel sends SIGKILL there, which no worker can
        // ignore, where a soft limit below would send SIGXCPU. The budgets of the waits are the
        // parent's timer's (WorkerWatchdog).
        rlimit current{};
        ::getrlimit(RLIMIT_CPU, &current);
        const rlim_t life = std::min(static_cast<rlim_t>(limits.lifeCpu.count()), current.rlim_max);
        const rlimit cpu{life, life};
        ::setrlimit(RLIMIT_CPU, &cpu);
    }
    // A worker that fails leaves no core file behind, and locks no memory in (its filter refuses
    // the calls and mappings that would; root's exemption goes with its capabilities).
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::setrlimit(RLIMIT_MEMLOCK, &none);
    // No file grows: not one it could open for writing, nor a memory file, whose pages no memory
    // limit counts. A write past the limit fails (EFBIG) rather than ending the worker, so the
    // script engine, which sizes memory files to name its mappings, maps anonymous memory instead.
    ::setrlimit(RLIMIT_FSIZE, &none);
    ::signal(SIGXFSZ, SIG_IGN);
}

void applyWorkerDescriptorLimit() noexcept
{
    rlimit descriptors{};
    if (::getrlimit(RLIMIT_NOFILE, &descriptors) != 0)
        return;
    descriptors.rlim_cur = descriptors.rlim_max = std::min<rlim_t>(kWorkerDescriptors, descriptors.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &descriptors);
}
