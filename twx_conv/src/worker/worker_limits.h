#pragma once

#include <chrono>
#include <cstdint>

// What the parent lets one presentation's workers use. The kernel holds the memory and CPU
// limits, the parent the resident bound and the deadlines; none is counted by the converter.
struct WorkerLimits {
    // Address space of a worker (RLIMIT_AS). The script engines reserve address space they
    // never touch, so this is far above what a worker holds. Not set in the AddressSanitizer
    // build, whose shadow memory alone reserves terabytes of it.
    std::uint64_t addressSpaceBytes = 0;
    // Private writable memory of a worker, what its allocations take (RLIMIT_DATA): far closer
    // to what it holds than its address space. Not set in the AddressSanitizer build either.
    std::uint64_t dataBytes = 0;
    // Resident memory at which the parent ends a worker; it looks every few milliseconds.
    std::uint64_t residentBytes = 0;
    // CPU time of a worker over its life, all its threads together (RLIMIT_CPU): the kernel
    // ends it even when the parent's event loop stalls and its deadlines do not fire.
    int cpuSeconds = 0;
    // A worker started and its library loaded.
    std::chrono::milliseconds start{0};
    // One file read (a file handed over again after a worker was replaced too).
    std::chrono::milliseconds file{0};
    // Every wait on the workers of one presentation together: starts, files, conversion and
    // its retries. Files are refused once what is left of it is the conversion's reserve.
    std::chrono::milliseconds presentation{0};
    std::chrono::milliseconds conversionReserve{0};
    // How long ending a worker waits for the killed worker to be reaped; one the kernel holds
    // longer is reaped later, on the event loop, so the caller does not wait on it.
    std::chrono::milliseconds reap{0};
};

// True in the AddressSanitizer build.
bool workerUnderAddressSanitizer();

// What the application's converter uses: a presentation converts or is refused within 5 s
// (longer in Debug and sanitizer builds, which run several times slower).
WorkerLimits defaultWorkerLimits();

// Sets the kernel's limits; runs in the child between fork and exec, so it only makes system
// calls. The worker also dies with its parent.
void applyWorkerLimits(const WorkerLimits& limits);
