#include "worker/worker_limits.h"

#include "twx2/twx2_limits.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define TWX_CONV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TWX_CONV_ADDRESS_SANITIZER 1
#endif
#endif

bool workerUnderAddressSanitizer()
{
#ifdef TWX_CONV_ADDRESS_SANITIZER
    return true;
#else
    return false;
#endif
}

WorkerLimits defaultWorkerLimits()
{
    using std::chrono::milliseconds;
    // The deadlines are meant for a Release build; the tests run Debug and sanitizer builds,
    // unoptimised and several times slower, on loaded machines of two cores (ctest -j 8): there
    // a presentation within its bound could run out of a Release deadline.
#ifdef NDEBUG
    const bool optimised = true;
#else
    const bool optimised = false;
#endif
    const int slower = workerUnderAddressSanitizer() ? 8 : optimised ? 1 : 4;
    WorkerLimits limits;
    // Twenty files of 200 objects on full-screen backgrounds (the bench's whole conversion)
    // reserve 0.95 GiB and hold 200 MiB at their peak.
    limits.addressSpaceBytes = workerUnderAddressSanitizer() ? 0 : 2048ULL * 1024 * 1024;
    // They allocate 290 MiB at their peak, a heavy meeting (20 files of five pages of 400
    // strokes) 435 MiB when a picture does not decode and its slides are built again.
    limits.dataBytes = workerUnderAddressSanitizer() ? 0 : 640ULL * 1024 * 1024;
    // With the application's own memory the worker stays within 512 MiB; the converter's budget
    // is what this leaves beyond what a worker holds before any file (Twx2Limits). The sanitizer
    // keeps freed memory in quarantine (256 MiB) and its shadow besides.
    limits.residentBytes = workerUnderAddressSanitizer() ? 1024ULL * 1024 * 1024 : Twx2Limits::kWorkerResidentBytes;
    limits.cpuSeconds = 30 * slower;
    limits.start = milliseconds(3000 * slower);
    limits.file = milliseconds(2000 * slower);
    limits.presentation = milliseconds(5000 * slower);
    limits.conversionReserve = milliseconds(2500 * slower);
    // A killed worker is gone within a few milliseconds; closing a converter waits 100 ms at most.
    limits.reap = milliseconds(50);
    return limits;
}

void applyWorkerLimits(const WorkerLimits& limits)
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
    if (limits.cpuSeconds > 0) {
        // SIGXCPU at the soft limit; the hard one, a second later, kills a worker that caught it.
        const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds) + 1};
        ::setrlimit(RLIMIT_CPU, &cpu);
    }
    // A worker that fails leaves no core file behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // No file grows: not one it could open for writing, nor a memory file, whose pages no memory
    // limit counts. A write past the limit fails (EFBIG) rather than ending the worker, so the
    // script engine, which sizes memory files to name its mappings, maps anonymous memory instead.
    const rlimit noFileGrows{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &noFileGrows);
    ::signal(SIGXFSZ, SIG_IGN);
}
