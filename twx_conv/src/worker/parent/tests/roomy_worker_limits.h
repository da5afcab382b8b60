#pragma once

#include "worker/parent/worker_limits.h"

#include <chrono>

// Generous everywhere (the sanitizer build is slow); each test tightens the limit it shows.
inline WorkerLimits roomyWorkerLimits()
{
    using namespace std::chrono_literals;
    WorkerLimits limits = defaultWorkerLimits();
    limits.residentBytes = 2048ULL * 1024 * 1024;
    limits.startCpu = 60s;
    limits.fileCpu = 60s;
    limits.fileCpuPerMiB = 0s;
    limits.conversionCpu = 120s;
    limits.conversionCpuPerMiB = 0s;
    limits.stall = 60s;
    limits.wall = 300s;
    limits.reap = 5s;
    return limits;
}
