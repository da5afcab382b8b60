#pragma once

#include <string>

// The pids cgroups this process makes for its workers, and their end with the process's.
//
// Their names begin with a prefix no other process has: "zelvo-worker-<pid>-<token>-", the token
// random, made anew in each forked child, so two processes of one pid in separate PID namespaces
// that share the hierarchy never take each other's.
std::string ownWorkerCgroupPrefix();

// Once a process, with the folder the cgroups are made beneath: at the process's end (exit, a
// return from main, the library unloaded) and on SIGTERM, SIGINT and SIGHUP where they would end
// it, the workers still in them are killed and the cgroups removed. A signal that the process
// ignores is left ignored; one it handles itself is handed on untouched, its exit ends them. The
// signals' actions are given back as the library is unloaded.
void removeOwnWorkerCgroupsAtEnd(const std::string& folder);

// Begins the end: kills the tasks in this process's worker cgroups and removes each, waiting up to
// a second for the kernel to let go of them; async-signal-safe.
void removeOwnWorkerCgroups() noexcept;

// Whether this process's end has begun: from then on no worker cgroup is made (PidsCgroup::make).
bool ownWorkerCgroupsEnding() noexcept;
