#pragma once

#include "common/owned_fd.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <sys/types.h>
#include <vector>

// Ids of this process's user namespace that map to a user outside it, from its uid_map.
struct MappedUsers {
    uid_t first = 0;
    std::uint64_t count = 0;
};
std::vector<MappedUsers> mappedUsers(std::string_view uidMap);

// The users that a process of this machine has as its real, effective, saved or file-system one,
// as /proc lists them.
std::set<uid_t> usersInUse();

// The kernel's overflow user, which a user namespace shows for an id it does not map.
uid_t overflowUser();

// A real user of one worker's own, which root's worker takes where no pids cgroup counts its
// tasks, so that RLIMIT_NPROC counts them alone: no other worker and no other program takes its
// room, and no process but root's may signal, renice or re-pin it (their real or effective user
// would have to be its). Drawn at random from the ids the process's user namespace maps, past the
// system's (from 1000) and short of the overflow users, that no process has and no account of
// the user database names; and claimed, for as long as it is held, by a socket of its own in the
// abstract namespace, which the kernel lets go of however the process ends, so that processes of
// this machine starting workers at the same moment never take the same one (a process that does
// not share this network namespace draws from so many ids that it would have to draw the same).
class WorkerUser {
public:
    // One drawn from `mapped` (this process's map when not given); none when every id tried is
    // taken, or none is mapped but the system's and the overflow users (a namespace that maps one
    // user).
    static std::optional<WorkerUser> draw(std::optional<std::vector<MappedUsers>> mapped = std::nullopt);

    uid_t id() const { return _id; }

private:
    WorkerUser(uid_t id, OwnedFd claim) : _id(id), _claim(std::move(claim)) {}

    uid_t _id;
    OwnedFd _claim;
};
