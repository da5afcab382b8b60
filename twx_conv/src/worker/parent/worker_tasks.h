#pragma once

#include "worker/parent/pids_cgroup.h"
#include "worker/parent/worker_user.h"

#include <cstdint>
#include <optional>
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
// RLIMIT_NPROC binds every task but those whose real user is root of the initial user namespace
// (or that hold CAP_SYS_RESOURCE or CAP_SYS_ADMIN there, which a worker drops): for a process
// whose real user it binds, root of another user namespace among them, the worker's own bound
// serves; for root of the initial one, a pids cgroup, else a real user other than root's, which
// the child takes while its effective and file-system users stay root's, so it still opens its
// program, libraries and assets wherever root may. Such an exec is a secure one: the loader drops
// its preloads and library paths, and the kernel its parent-death signal, which the worker sets
// again.
//
// Where the kernel counts the worker's tasks with its real user's (a kernel before 5.14, user
// namespaces refused): RLIMIT_NPROC counts the tasks of that user, not the worker alone, so it is
// the tasks the user has as the worker starts, what a worker needs, and room for the user's other
// workers and programs that start threads meanwhile. `realUser`, when given, is the user the child
// takes: the kernel's overflow user.
struct UserTaskLimit {
    std::uint64_t tasks = 0;
    std::optional<uid_t> realUser;
};
// Where the kernel counts them apart: a user namespace of the worker's own, in which RLIMIT_NPROC
// of kWorkerThreads counts the worker's tasks alone, so whatever one worker does with threads
// takes none from another or from the application. Should the child fail to make it after all,
// it takes `otherwise`.
struct OwnUserNamespace {
    UserTaskLimit otherwise;
};
// A real user of the worker's own, which no other process has: RLIMIT_NPROC of kWorkerThreads
// counts its tasks alone, in a user namespace or none.
struct OwnRealUser {
    WorkerUser user;
};
// Root whom the task limit does not bind, where neither a pids cgroup can be made nor another real
// user taken: nothing else would count the worker's tasks, so it is not started; why.
struct NoTaskBound {
    std::string why;
};
// For root whom RLIMIT_NPROC does not bind, first the PidsCgroup: one of the worker's own beneath
// the parent's, whose pids.max counts the worker alone (kWorkerThreads); it goes with the bound.
using WorkerTaskBound = std::variant<OwnUserNamespace, UserTaskLimit, PidsCgroup, OwnRealUser, NoTaskBound>;

// Decides in the parent before the fork. Which bound a process's workers take is logged once.
WorkerTaskBound boundWorkerTasks();

// Root's first choice: a pids cgroup for a worker, or why there is none.
std::variant<PidsCgroup, std::string> makeRootsWorkerCgroup();

// In the child between fork and exec (system calls only): puts the worker under the bound.
// Whether it is: not under NoTaskBound, nor when the child cannot join its cgroup or take its
// real user.
bool enterTaskBound(const WorkerTaskBound& bound) noexcept;

// The tasks, processes and threads, whose real user is `uid`, as /proc lists them.
std::uint64_t tasksOfUser(uid_t uid);

// How the kernel bounds the tasks of a worker whose real user is `realUser` (this process's own
// when not given): tried in a child that takes that user, makes a user namespace of its own where
// it may, and drops every privilege, as a worker does, then starts a task within the limit and
// one past it.
enum class TaskLimitTrial {
    // Apart from the user's other tasks, in a user namespace of the worker's own.
    apart,
    // With the user's: no user namespace, or one whose tasks count with the user's.
    withTheUsers,
    // Not at all: the real user is root of the initial user namespace.
    notBound,
    // The process cannot take that real user (no CAP_SETUID, an id its namespace does not map).
    realUserRefused,
};
TaskLimitTrial tryTaskLimit(std::optional<uid_t> realUser);

// The trial of this process's own real user, tried once for each user the process is.
TaskLimitTrial ownTaskLimit();
