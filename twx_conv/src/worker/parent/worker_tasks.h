#pragma once

#include "worker/parent/pids_cgroup.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <variant>

// The most threads a worker has at once, and, where the kernel counts the worker's tasks with its
// user's, more room beside: the other workers of a receive run (three at once at most), the
// user's programs that start threads meanwhile.
inline constexpr std::uint64_t kWorkerThreads = 64;
inline constexpr std::uint64_t kBesideTheWorkerThreads = 4 * kWorkerThreads;

// How the kernel bounds the tasks, processes and threads, of a worker about to start, so that a
// thread bomb inside it fails at once (clone, EAGAIN) and takes no thread from the user's other
// programs or workers.
//
// For a user other than root where the kernel does not count the tasks of a user namespace apart
// from the user's (a kernel before 5.14, user namespaces turned off): RLIMIT_NPROC counts the
// tasks of the worker's real user, not the worker alone, so it is the tasks the user has as the
// worker starts, what a worker needs, and room for the user's other workers and programs that
// start threads meanwhile.
struct UserTaskLimit {
    std::uint64_t tasks = 0;
};
// For a user other than root where the kernel counts them apart: a user namespace of the worker's
// own, in which RLIMIT_NPROC of kWorkerThreads counts the worker's tasks alone, so whatever one
// worker does with threads takes none from another or from the application. Should the child
// fail to make it after all, it takes `otherwise`.
struct OwnUserNamespace {
    UserTaskLimit otherwise;
};
// Root, where no pids cgroup can be made: nothing else would count the worker's tasks, so it is not
// started; why.
struct NoTaskBound {
    std::string why;
};
// For root, whom RLIMIT_NPROC does not bind, the PidsCgroup: one of the worker's own beneath the
// parent's, whose pids.max counts the worker alone (kWorkerThreads); it goes with the bound.
using WorkerTaskBound = std::variant<OwnUserNamespace, UserTaskLimit, PidsCgroup, NoTaskBound>;

// Decides in the parent before the fork. A worker whose tasks are counted with its user's, or
// cannot be counted, is logged, once a process.
WorkerTaskBound boundWorkerTasks();

// In the child between fork and exec (system calls only): puts the worker under the bound.
// Whether it is: not under NoTaskBound, nor when the child cannot join its cgroup.
bool enterTaskBound(const WorkerTaskBound& bound) noexcept;

// The tasks, processes and threads, whose real user is `uid`, as /proc lists them.
std::uint64_t tasksOfUser(uid_t uid);

// Whether the kernel counts the tasks of a user namespace of this user's apart from the user's
// other tasks against RLIMIT_NPROC: tried once a process, in a child.
bool userNamespacesCountTasksApart();
