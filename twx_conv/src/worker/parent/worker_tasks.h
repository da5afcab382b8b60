#pragma once

#include <cstdint>
#include <sys/types.h>

// How many tasks, processes and threads, the worker's user may have as the worker starts threads.
// The kernel holds it: RLIMIT_NPROC refuses a thread (clone, EAGAIN) once the tasks of the
// worker's real user pass it, so a thread bomb fails at once and the process table stays to the
// user's other programs. The limit counts the whole user, not the worker alone: it is the tasks
// the user has as the worker starts, what a worker needs, and room for the user's other workers
// (and programs) that start threads meanwhile. Root is exempt from it, so a worker of root's is
// not counted (0: nothing is set).
std::uint64_t workerTaskLimit();

// The most threads a worker has at once, and more room beside: the other workers of a receive
// run (three at once at most), the user's programs that start threads meanwhile.
inline constexpr std::uint64_t kWorkerThreads = 64;
inline constexpr std::uint64_t kBesideTheWorkerThreads = 4 * kWorkerThreads;

// The tasks, processes and threads, whose real user is `uid`, as /proc lists them.
std::uint64_t tasksOfUser(uid_t uid);

// In the child between fork and exec (system calls only): sets the limit, unless it is 0.
void limitWorkerTasks(std::uint64_t tasks);
