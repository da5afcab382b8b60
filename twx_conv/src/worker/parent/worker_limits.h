#pragma once

#include <chrono>
#include <cstdint>

// The kernel's memory limits of a worker, Release and Debug (the AddressSanitizer build sets none:
// its shadow memory alone reserves terabytes of address space). Every page a worker holds lies in
// its address space, so the address-space limit bounds what it holds whether or not the parent
// runs: 1,024 MiB. The data limit alone does not: the kernel refuses pages made writable past it
// (mprotect) only while they would still fit the address space, so a worker that fills its
// address space with memory it cannot write, then makes it writable, writes it all (1,841 MiB
// resident under 2 GiB of address space; 817 MiB under this limit, the rest its libraries and its
// arenas' reservations). Allocating (mmap, brk), it stays within the data limit and what it
// mapped before it was shut in (its libraries: 84 MiB mapped, 24 MiB of it resident), 732 MiB.
//
// Private writable memory (RLIMIT_DATA), thread stacks (8 MiB each, reserved whole) included: the
// bench's meetings, hostile classes and whole conversion take 449 MiB at the most (Release,
// 8 cores, sampled every 10 ms), a presentation of 25 heavy files of lines.
inline constexpr std::uint64_t kWorkerDataBytes = 640ULL * 1024 * 1024;
// Address space (RLIMIT_AS): the bench's classes reserve 791 MiB at the most, with 26 threads,
// the allocator's arenas at six (kWorkerArenas, set by the worker; each but the first reserves
// 64 MiB it mostly never touches); glibc's own bound, eight a core, reserved 1,376 MiB. With the
// data limit's 640 MiB written, its libraries and five arenas' reservations (84 + 320 MiB) it
// would need 1,044 MiB, a case the bench does not come near.
inline constexpr std::uint64_t kWorkerAddressSpaceBytes = 1024ULL * 1024 * 1024;
// The main thread's stack (RLIMIT_STACK), whatever the parent's: also the size of each thread's.
inline constexpr std::uint64_t kWorkerStackBytes = 8ULL * 1024 * 1024;
// Descriptors (RLIMIT_NOFILE), whatever the parent's: the bench's meetings and hostile classes
// hold 18 at the most (its standard three, its copy of the protocol's output, the spool, an
// eventfd for each thread's event loop); more would only hold kernel memory outside every bound.
inline constexpr std::uint64_t kWorkerDescriptors = 128;

// What the parent lets a worker use. The kernel holds the memory limits and the CPU time of the
// worker's life; the parent the resident bound, the CPU budgets (by a timer of the kernel) and
// the wall-time limits; none is counted by the converter. Each wait on a worker (its start, a
// file, a file given again, a conversion) has a CPU budget of its own: the work is counted, not
// the machine's speed, and a file never has less because the files before it used theirs.
struct WorkerLimits {
    // Address space of a worker (RLIMIT_AS): the bound on all it holds, the parent stopped or
    // not. Not set in the AddressSanitizer build, whose shadow memory alone reserves terabytes
    // of it.
    std::uint64_t addressSpaceBytes = 0;
    // Private writable memory of a worker, what its allocations take (RLIMIT_DATA): far closer
    // to what it holds than its address space. Not set in the AddressSanitizer build either.
    std::uint64_t dataBytes = 0;
    // The main thread's stack (RLIMIT_STACK), a fixed size rather than the parent's, which may
    // have none.
    std::uint64_t stackBytes = 0;
    // Resident memory at which the parent ends a worker; it looks every few milliseconds, from the
    // worker's start until it is ended.
    std::uint64_t residentBytes = 0;
    // CPU time of all the worker's threads that one wait may take: the start (library up), a
    // file or a kept file given again (base and per MiB of the file), a conversion (base and per
    // MiB of the files it holds). A wait's budget runs on until the next wait: what the worker
    // does after its answer (writing the file's slides) is paid for from it.
    std::chrono::milliseconds startCpu{0};
    std::chrono::milliseconds fileCpu{0};
    std::chrono::milliseconds fileCpuPerMiB{0};
    std::chrono::milliseconds conversionCpu{0};
    std::chrono::milliseconds conversionCpuPerMiB{0};
    // CPU time of a worker's whole life (RLIMIT_CPU, soft and hard: SIGKILL, not SIGXCPU), a
    // backstop far past what the budgets above give a worker for one presentation.
    std::chrono::seconds lifeCpu{0};
    // A worker whose CPU time does not move for this long is ended: it waits on nothing of ours.
    std::chrono::milliseconds stall{0};
    // No wait is longer than this, however the worker works: closing the application or the
    // end of a meeting is never held longer.
    std::chrono::milliseconds wall{0};
    // How long ending a worker waits for the killed worker to be reaped; one the kernel holds
    // longer is reaped later, on the event loop, so the caller does not wait on it.
    std::chrono::milliseconds reap{0};
    // How often the watchdog looks at the worker's memory and threads.
    std::chrono::milliseconds lookPeriod{10};
};

// How many times slower than Release this build runs the worker: the CPU budgets and wall-time
// limits are meant for Release and multiplied by it.
int workerSlowdown();

// The CPU budget of a wait on `bytes` of files: `base` and `perMiB` for each MiB.
std::chrono::milliseconds workerCpuBudget(std::chrono::milliseconds base, std::chrono::milliseconds perMiB,
                                          std::int64_t bytes);

// What the application's converter uses.
WorkerLimits defaultWorkerLimits();

// Sets the kernel's limits, each hard as well as soft so the worker cannot raise it (its filter
// refuses it even the lowering), and no memory locked; runs in the child between fork and exec,
// so it only makes system calls. The worker also dies with its parent.
void applyWorkerLimits(const WorkerLimits& limits) noexcept;

// Sets the descriptor limit, hard and soft, at kWorkerDescriptors (the parent's hard one if lower);
// in the child between fork and exec, once the descriptors the worker keeps are in place and the
// rest marked to close at exec (putWorkerEnds): before, those the parent holds past the limit
// would not be marked where the kernel cannot close a range, and would reach the worker. Those it
// keeps reach it whatever their number.
void applyWorkerDescriptorLimit() noexcept;
