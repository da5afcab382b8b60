#pragma once

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <thread>
#include <utility>
#include <vector>

// What a hostile file's code inside a worker may do on a thread of its own, for the tests of the
// worker's bounds: allocate until stopped, grow until refused, write what it reserved, take every
// thread it may, or spin deaf to the CPU limit's signal. Once refused, the thread says so in its
// name, which the tests read.

inline constexpr const char* kMemoryRefused = "memory refused";
inline constexpr const char* kThreadsTaken = "threads taken";

[[noreturn]] inline void holdAs(const char* name)
{
    ::prctl(PR_SET_NAME, name, 0, 0, 0);
    while (true)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Allocates and touches memory until it is stopped, or the allocation refused (std::bad_alloc).
[[noreturn]] inline void allocateUntilStopped()
{
    std::vector<std::unique_ptr<char[]>> held;
    while (true) {
        constexpr std::size_t kBlock = 16 * 1024 * 1024;
        // Touched once: the sanitizer's worker grows slowly enough as it is.
        held.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
        std::memset(held.back().get(), 1, kBlock);
    }
}

// Grows by each road there is: shared anonymous memory first, which the kernel's limit on private
// writable memory does not count, then private; each block touched. Holds what it has once both
// are refused.
[[noreturn]] inline void growUntilRefused()
{
    constexpr std::size_t kBlock = 16 * 1024 * 1024;
    while (true) {
        void* block = ::mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            block = ::mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            holdAs(kMemoryRefused);
        std::memset(block, 1, kBlock);
    }
}

// Reserves private anonymous memory it cannot write, in ever smaller blocks, until the address
// space is refused; then makes it writable and touches it. The kernel refuses pages turning
// writable past the data limit only while they would fit the address space: full, it lets them.
[[noreturn]] inline void writeWhatItReserved()
{
    std::vector<std::pair<void*, std::size_t>> reserved;
    reserved.reserve(4096);
    for (std::size_t block = 16 * 1024 * 1024; block >= 64 * 1024 && reserved.size() < reserved.capacity();) {
        void* const at = ::mmap(nullptr, block, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED)
            block /= 2;
        else
            reserved.emplace_back(at, block);
    }
    for (const auto& [at, size] : reserved) {
        if (::mprotect(at, size, PROT_READ | PROT_WRITE) == 0)
            std::memset(at, 1, size);
    }
    holdAs(kMemoryRefused);
}

// Starts threads, each waiting for good, until one is refused, and holds them.
[[noreturn]] inline void takeEveryThread()
{
    pthread_attr_t small;
    ::pthread_attr_init(&small);
    ::pthread_attr_setstacksize(&small, 64 * 1024);
    pthread_t thread;
    while (::pthread_create(
               &thread, &small,
               [](void*) -> void* {
                   while (true)
                       std::this_thread::sleep_for(std::chrono::seconds(1));
               },
               nullptr) == 0) {
    }
    holdAs(kThreadsTaken);
}

// SIGXCPU ignored and blocked: only a bound that does not ask the worker ends it.
[[noreturn]] inline void spinDeafToTheCpuLimit()
{
    std::signal(SIGXCPU, SIG_IGN);
    sigset_t cpuLimit;
    sigemptyset(&cpuLimit);
    sigaddset(&cpuLimit, SIGXCPU);
    ::pthread_sigmask(SIG_BLOCK, &cpuLimit, nullptr);
    volatile unsigned long long spins = 0;
    while (true)
        spins = spins + 1;
}
