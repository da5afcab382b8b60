#pragma once

#include <csignal>
#include <cstddef>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <vector>

// What a hostile file's code inside a worker may do on a thread of its own, for the tests of the
// worker's bounds: grow without end, or spin deaf to the CPU limit's signal.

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
