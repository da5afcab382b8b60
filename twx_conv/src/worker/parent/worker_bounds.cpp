#include "worker/parent/worker_bounds.h"

#include "worker/parent/worker_privileges.h"

void enterWorkerBounds(const WorkerLimits& limits, const WorkerTaskBound& tasks) noexcept
{
    applyWorkerLimits(limits);
    enterTaskBound(tasks);
    dropWorkerPrivileges();
}
