/*
 * Enters the child's bounds in the order worker_bounds.h sets out, returning whether the task
 * bound took hold.
 */
#include "worker/parent/worker_bounds.h"

#include "worker/parent/worker_privileges.h"

bool enterWorkerBounds(const WorkerLimits& limits, const WorkerTaskBound& tasks) noexcept
{
    applyWorkerLimits(limits);
    const bool bounded = enterTaskBound(tasks);
    // Privileges are dropped even when the bound failed; the caller refuses to run the worker
    // then.
    dropWorkerPrivileges();
    return bounded;
}
