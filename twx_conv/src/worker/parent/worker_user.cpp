/*
 * Draws a user id for a worker that no account names and no process uses, from the ids this
 * process's user namespace maps. The mapped ranges are cut to ids from 1000 up to 2^31, and an id
 * is picked at random across all of them. The overflow ids, any id some process currently holds as
 * a real, effective, saved or file-system user, and any id the account database names are refused.
 * A drawn id is then claimed by binding a socket name built from it, which a second drawer in this
 * network namespace cannot bind. Up to 64 draws are made before giving up.
 */
#include "worker/parent/worker_user.h"

#include <cerrno>
#include <cstddef>
#include <dirent.h>
#include <fstream>
#include <pwd.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

// Past the system's ids, and short of those a signed 32-bit id cannot hold.
constexpr std::uint64_t kFirstDrawn = 1000;
constexpr std::uint64_t kPastDrawn = 1ULL << 31;
// Draws before giving up: each is refused only by a process, an account or a claim.
constexpr int kDraws = 64;
// The overflow user's usual ids besides the kernel's setting: 65535 is no user in many systems.
constexpr uid_t kNobody = 65534;
constexpr uid_t kNoUser = 65535;

std::uint64_t randomNumber()
{
    std::uint64_t number = 0;
    // A short read or a failed call falls back to random_device, whose two 32-bit results are
    // joined into 64 bits.
    if (::getrandom(&number, sizeof number, 0) == static_cast<ssize_t>(sizeof number))
        return number;
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ device();
}

// The drawable part of each mapped range.
std::vector<MappedUsers> drawable(const std::vector<MappedUsers>& mapped)
{
    std::vector<MappedUsers> ranges;
    for (const MappedUsers& range : mapped) {
        // A range that ends at or below 1000 is dropped. For example, first 500 and count 100
        // gives first 1000 and past 600, so nothing is kept.
        const std::uint64_t first = std::max<std::uint64_t>(range.first, kFirstDrawn);
        const std::uint64_t past = std::min<std::uint64_t>(std::uint64_t(range.first) + range.count, kPastDrawn);
        if (first < past)
            ranges.push_back({static_cast<uid_t>(first), past - first});
    }
    return ranges;
}

uid_t pick(const std::vector<MappedUsers>& ranges, std::uint64_t total)
{
    // `at` indexes the ranges laid end to end. With ranges {1000, 10} and {5000, 5}, an `at` of 12
    // passes the first range and returns 5002. Callers must pass a nonzero total.
    std::uint64_t at = randomNumber() % total;
    for (const MappedUsers& range : ranges) {
        if (at < range.count)
            return static_cast<uid_t>(range.first + at);
        at -= range.count;
    }
    return ranges.back().first;
}

bool namedByAnAccount(uid_t id)
{
    passwd entry{};
    passwd* found = nullptr;
    std::string buffer(16 * 1024, '\0');
    // ERANGE, meaning the entry is larger than 16 KiB, counts as named, as does any other error.
    const int error = ::getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found);
    // An account too large to read, or a database that did not answer, may name it.
    return error != 0 || found != nullptr;
}

// Bound while the claim is held: a second bind of the name, by any process of this network
// namespace, fails.
OwnedFd claim(uid_t id)
{
    OwnedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return {};
    const std::string name = "zelvo-worker-user-" + std::to_string(id);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path[0] stays zero from `address{}`, so this is a Linux abstract name. The kernel frees
    // it when the socket closes, and the length counts that leading zero but no terminator.
    name.copy(address.sun_path + 1, sizeof address.sun_path - 1);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
        return {};
    return socket;
}

std::vector<MappedUsers> ownMappedUsers()
{
    std::ifstream file("/proc/self/uid_map");
    std::stringstream map;
    map << file.rdbuf();
    // Only the inside column of each line is kept, since those are the ids this process can take.
    return mappedUsers(map.str());
}

} // namespace

std::vector<MappedUsers> mappedUsers(std::string_view uidMap)
{
    std::vector<MappedUsers> mapped;
    std::istringstream lines{std::string(uidMap)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::uint64_t inside = 0;
        std::uint64_t outside = 0;
        std::uint64_t count = 0;
        if (fields >> inside >> outside >> count && count > 0)
            mapped.push_back({static_cast<uid_t>(inside), count});
    }
    return mapped;
}

std::set<uid_t> usersInUse()
{
    std::set<uid_t> users;
    DIR* const processes = ::opendir("/proc");
    if (!processes)
        return users;
    while (const dirent* entry = ::readdir(processes)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream status("/proc/" + name + "/status");
        for (std::string line; std::getline(status, line);) {
            if (!line.starts_with("Uid:"))
                continue;
            std::istringstream ids(line.substr(4));
            // All four ids on the Uid line are counted as in use.
            for (std::uint64_t id = 0; ids >> id;)
                users.insert(static_cast<uid_t>(id));
            break;
        }
    }
    ::closedir(processes);
    return users;
}

uid_t overflowUser()
{
    std::ifstream file("/proc/sys/kernel/overflowuid");
    long uid = kNobody;
    // When the file cannot be opened, uid keeps the kNobody default.
    file >> uid;
    return static_cast<uid_t>(uid);
}

std::optional<WorkerUser> WorkerUser::draw(std::optional<std::vector<MappedUsers>> mapped)
{
    const std::vector<MappedUsers> ranges = drawable(mapped ? *mapped : ownMappedUsers());
    std::uint64_t total = 0;
    for (const MappedUsers& range : ranges)
        total += range.count;
    if (total == 0)
        return std::nullopt;
    // Processes are looked at once, before any draw, and not again between draws.
    const std::set<uid_t> inUse = usersInUse();
    const uid_t overflow = overflowUser();
    for (int draw = 0; draw < kDraws; ++draw) {
        const uid_t id = pick(ranges, total);
        if (id == overflow || id == kNobody || id == kNoUser || inUse.contains(id) || namedByAnAccount(id))
            continue;
        // The claim comes last, after the cheaper checks. The socket moves into the WorkerUser, so
        // the claim lasts as long as that object does.
        if (OwnedFd claimed = claim(id); claimed.get() >= 0)
            return WorkerUser(id, std::move(claimed));
    }
    return std::nullopt;
}
