#pragma once

#include "common/owned_fd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

// Where this process's pids cgroup lies, from its /proc/self/cgroup and /proc/self/mountinfo: the
// pids hierarchy of cgroup v1, else the unified one of v2 (whose controllers are checked as a
// cgroup is made). Empty when neither is mounted where this process can see its cgroup.
struct PidsCgroupFolder {
    std::string path;
    bool unified = false;
};
std::optional<PidsCgroupFolder> pidsCgroupFolder(std::string_view cgroups, std::string_view mountInfo);
std::optional<PidsCgroupFolder> ownPidsCgroupFolder();

// Why no cgroup can be made in `path`, which is no folder of a cgroup hierarchy, v1's or v2's
// (another file system mounted over one, say); empty when it is one.
std::string whyNotACgroup(const std::string& path);

// A pids cgroup of one worker's own beneath this process's, whose pids.max the kernel holds for
// every task, process or thread, in it: a clone past it fails with EAGAIN, whoever the user.
// Removed as it goes (its tasks are gone by then: the worker is reaped), and at the process's
// end with the worker still in it (removeOwnWorkerCgroupsAtEnd).
//
// The process holds its folder open with an exclusive lock (flock) from the moment it is made
// until it is removed: the kernel lets the lock go when the process ends, however it ends. So a
// folder whose lock can be taken is a leftover of a process that is gone, and the next process
// that makes one removes it; the lock of a live process's folder cannot be taken.
class PidsCgroup {
public:
    // Makes one beneath `parent` with `tasks` at most, once the leftovers there are removed; why
    // not, when it cannot.
    static std::variant<PidsCgroup, std::string> make(const PidsCgroupFolder& parent, std::uint64_t tasks);

    PidsCgroup(PidsCgroup&& other) noexcept;
    PidsCgroup& operator=(PidsCgroup&& other) noexcept;
    ~PidsCgroup();

    const std::string& path() const { return _path; }
    // In the child between fork and exec (a write on a descriptor opened before): moves the
    // calling process in. Whether it is in.
    bool join() const noexcept;
    // Removes the cgroup, once its tasks are gone; the kernel may take a moment to let go of the
    // last. Whether it is gone.
    bool remove();

private:
    PidsCgroup(std::string path, OwnedFd held) : _path(std::move(path)), _held(std::move(held)) {}

    std::string _path; // empty once removed
    OwnedFd _held;     // the folder, locked
    OwnedFd _procs;    // its cgroup.procs, written by the child
};

// Removes the worker cgroups beneath `folder` that no live process holds.
void removeLeftWorkerCgroups(const std::string& folder);
