#pragma once

#include "worker/parent/worker_limits.h"
#include "worker/parent/worker_tasks.h"

// In the child between fork and exec (system calls only), in this order: the kernel's limits,
// the bound on the worker's tasks (whose user namespace or cgroup is entered while the child
// still may), then no privilege left. Whether the tasks are bounded: a child that is not must not
// run the worker.
bool enterWorkerBounds(const WorkerLimits& limits, const WorkerTaskBound& tasks) noexcept;
