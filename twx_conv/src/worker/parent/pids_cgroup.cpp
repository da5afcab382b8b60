#include "worker/parent/pids_cgroup.h"

#include "common/log.h"
#include "worker/parent/worker_cgroup_end.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/magic.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// How long a removal waits for the kernel to let go of a reaped worker's last task.
constexpr int kRemovalTries = 50;
constexpr std::chrono::milliseconds kRemovalPause{2};
// How many names a make tries while other processes remove leftovers.
constexpr int kMakeTries = 3;

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t to = text.find(separator, from);
        parts.push_back(text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
        if (to == std::string_view::npos)
            return parts;
        from = to + 1;
    }
}

bool lists(std::string_view list, std::string_view word, char separator)
{
    for (const std::string_view item : split(list, separator)) {
        if (item == word)
            return true;
    }
    return false;
}

// The folder of `path`, a cgroup as /proc/self/cgroup names it, in a hierarchy whose `root`
// is mounted at `mountPoint`; empty when the mount does not reach it.
std::optional<std::string> folderOf(std::string_view path, std::string_view root, std::string_view mountPoint)
{
    if (root == "/")
        return std::string(mountPoint) + std::string(path == "/" ? "" : path);
    if (path == root)
        return std::string(mountPoint);
    if (path.starts_with(root) && path.substr(root.size()).starts_with('/'))
        return std::string(mountPoint) + std::string(path.substr(root.size()));
    return std::nullopt;
}

std::string textOf(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The errno of a write of all of `text` to the file at `path`, 0 when it was written.
int writeTo(const std::string& path, std::string_view text)
{
    const OwnedFd file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (file.get() < 0)
        return errno;
    return ::write(file.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : errno;
}

std::string failure(const std::string& what, int error)
{
    return what + " (" + std::strerror(error) + ")";
}

std::atomic<unsigned> made{0};

} // namespace

std::optional<PidsCgroupFolder> pidsCgroupFolder(std::string_view cgroups, std::string_view mountInfo)
{
    // "<hierarchy>:<controllers>:<path>" each; the unified hierarchy is "0::<path>".
    std::optional<std::string_view> separate;
    std::optional<std::string_view> unified;
    for (const std::string_view line : split(cgroups, '\n')) {
        const std::vector<std::string_view> fields = split(line, ':');
        if (fields.size() < 3)
            continue;
        const std::string_view path = line.substr(fields[0].size() + fields[1].size() + 2);
        if (fields[0] == "0" && fields[1].empty())
            unified = path;
        else if (lists(fields[1], "pids", ','))
            separate = path;
    }
    // "<id> <parent> <device> <root> <mount point> <options> [<optional>…] - <type> <source> <super options>"
    std::optional<PidsCgroupFolder> unifiedFolder;
    for (const std::string_view line : split(mountInfo, '\n')) {
        const std::vector<std::string_view> fields = split(line, ' ');
        std::size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-")
            ++dash;
        if (dash + 3 >= fields.size())
            continue;
        const std::string_view type = fields[dash + 1];
        std::optional<std::string> folder;
        if (type == "cgroup" && separate && lists(fields[dash + 3], "pids", ',')) {
            if ((folder = folderOf(*separate, fields[3], fields[4])))
                return PidsCgroupFolder{*folder, false};
        } else if (type == "cgroup2" && unified && !unifiedFolder) {
            if ((folder = folderOf(*unified, fields[3], fields[4])))
                unifiedFolder = PidsCgroupFolder{*folder, true};
        }
    }
    return unifiedFolder;
}

std::optional<PidsCgroupFolder> ownPidsCgroupFolder()
{
    return pidsCgroupFolder(textOf("/proc/self/cgroup"), textOf("/proc/self/mountinfo"));
}

std::string whyNotACgroup(const std::string& path)
{
    struct statfs system {};
    if (::statfs(path.c_str(), &system) != 0)
        return failure("cannot look at " + path, errno);
    if (system.f_type != CGROUP_SUPER_MAGIC && system.f_type != CGROUP2_SUPER_MAGIC)
        return path + " is not a cgroup";
    return {};
}

std::variant<PidsCgroup, std::string> PidsCgroup::make(const PidsCgroupFolder& parent, std::uint64_t tasks)
{
    // A folder that lists its controllers says whether pids is among them; one that lists none is
    // no unified cgroup, and the file system says what it is instead.
    const std::string controllers = parent.path + "/cgroup.controllers";
    if (parent.unified && ::access(controllers.c_str(), F_OK) == 0 &&
        !lists(split(textOf(controllers), '\n')[0], "pids", ' '))
        return "the unified cgroup " + parent.path + " has no pids controller";
    // In a folder of another file system mounted over the hierarchy, a folder made would be no
    // cgroup: nothing is made there.
    if (std::string why = whyNotACgroup(parent.path); !why.empty())
        return why;
    removeLeftWorkerCgroups(parent.path);
    removeOwnWorkerCgroupsAtEnd(parent.path);
    for (int tries = 1;; ++tries) {
        const std::string path = parent.path + "/" + ownWorkerCgroupPrefix() + std::to_string(made++);
        if (::mkdir(path.c_str(), 0755) != 0)
            return failure("cannot make " + path, errno);
        PidsCgroup cgroup(path, OwnedFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
        // Another process removing leftovers took it between the two: its folder to remove.
        if (cgroup._held.get() < 0 || ::flock(cgroup._held.get(), LOCK_EX | LOCK_NB) != 0 ||
            ::faccessat(cgroup._held.get(), "cgroup.procs", F_OK, 0) != 0) {
            cgroup._path.clear();
            if (tries == kMakeTries)
                return "cannot hold " + path + ": others removed it as it was made";
            continue;
        }
        // Looked at only once the folder is made, and the end says it has begun before it lists
        // the folders: either the end's listing takes this one, or this sees the end, and the
        // cgroup, going, removes it.
        if (ownWorkerCgroupsEnding())
            return "cannot make " + path + ": the process is ending";
        // A unified cgroup's controllers reach its children only once its subtree is given them.
        if (parent.unified && ::faccessat(cgroup._held.get(), "pids.max", F_OK, 0) != 0)
            writeTo(parent.path + "/cgroup.subtree_control", "+pids");
        if (const int error = writeTo(path + "/pids.max", std::to_string(tasks)))
            return failure("cannot set " + path + "/pids.max", error);
        cgroup._procs = OwnedFd(::openat(cgroup._held.get(), "cgroup.procs", O_WRONLY | O_CLOEXEC));
        if (cgroup._procs.get() < 0)
            return failure("cannot open " + path + "/cgroup.procs", errno);
        return cgroup;
    }
}

void removeLeftWorkerCgroups(const std::string& folder)
{
    const OwnedFd parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Listed through a descriptor of its own, which closedir closes.
    const int listed = parent.get() < 0 ? -1 : ::fcntl(parent.get(), F_DUPFD_CLOEXEC, 0);
    DIR* const entries = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(entries)) {
        if (entry->d_type == DT_DIR && std::string_view(entry->d_name).starts_with("zelvo-worker-"))
            left.emplace_back(entry->d_name);
    }
    ::closedir(entries);
    for (const std::string& name : left) {
        // Its maker holds the lock while it lives, and the kernel let go of it as it ended.
        const OwnedFd held(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (held.get() < 0 || ::flock(held.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Busy while a killed maker's worker is still on its way out: removed next time.
        if (::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) == 0) {
            Log::debug("A worker's cgroup that a process left as it ended is removed.", [&] {
                return Log::Data{{"cgroup", folder + "/" + name}};
            });
        }
    }
}

PidsCgroup::PidsCgroup(PidsCgroup&& other) noexcept
    : _path(std::exchange(other._path, {})), _held(std::move(other._held)), _procs(std::move(other._procs))
{
}

PidsCgroup& PidsCgroup::operator=(PidsCgroup&& other) noexcept
{
    if (this != &other) {
        remove();
        _path = std::exchange(other._path, {});
        _held = std::move(other._held);
        _procs = std::move(other._procs);
    }
    return *this;
}

PidsCgroup::~PidsCgroup()
{
    if (remove())
        return;
    const int error = errno;
    Log::warn("A worker's cgroup could not be removed; it is left, empty.", [&] {
        return Log::Data{{"cgroup", _path}, {"error", std::strerror(error)}};
    });
}

bool PidsCgroup::join() const noexcept
{
    return ::write(_procs.get(), "0", 1) == 1;
}

bool PidsCgroup::remove()
{
    _procs.reset();
    for (int tries = 1; !_path.empty(); ++tries) {
        if (::rmdir(_path.c_str()) == 0 || errno == ENOENT)
            _path.clear();
        else if (errno != EBUSY || tries == kRemovalTries)
            return false;
        else
            std::this_thread::sleep_for(kRemovalPause);
    }
    // Let go only once it is gone: until then it is no leftover to another process.
    _held.reset();
    return true;
}
