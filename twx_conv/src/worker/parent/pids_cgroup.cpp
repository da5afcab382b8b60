#include "worker/parent/pids_cgroup.h"

#include "common/log.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// How long a removal waits for the kernel to let go of a reaped worker's last task.
constexpr int kRemovalTries = 50;
constexpr std::chrono::milliseconds kRemovalPause{2};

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

std::variant<PidsCgroup, std::string> PidsCgroup::make(const PidsCgroupFolder& parent, std::uint64_t tasks)
{
    if (parent.unified && !lists(split(textOf(parent.path + "/cgroup.controllers"), '\n')[0], "pids", ' '))
        return "the unified cgroup " + parent.path + " has no pids controller";
    const std::string path = parent.path + "/zelvo-worker-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
    // One of that name was left by an earlier process of this pid: empty, its workers gone.
    if (::mkdir(path.c_str(), 0755) != 0 &&
        !(errno == EEXIST && ::rmdir(path.c_str()) == 0 && ::mkdir(path.c_str(), 0755) == 0))
        return failure("cannot make " + path, errno);
    PidsCgroup cgroup(path, OwnedFd());
    // A unified cgroup's controllers reach its children only once its subtree is given them.
    if (parent.unified && ::access((path + "/pids.max").c_str(), F_OK) != 0)
        writeTo(parent.path + "/cgroup.subtree_control", "+pids");
    if (const int error = writeTo(path + "/pids.max", std::to_string(tasks)))
        return failure("cannot set " + path + "/pids.max", error);
    cgroup._procs = OwnedFd(::open((path + "/cgroup.procs").c_str(), O_WRONLY | O_CLOEXEC));
    if (cgroup._procs.get() < 0)
        return failure("cannot open " + path + "/cgroup.procs", errno);
    return cgroup;
}

PidsCgroup::PidsCgroup(PidsCgroup&& other) noexcept
    : _path(std::exchange(other._path, {})), _procs(std::move(other._procs))
{
}

PidsCgroup& PidsCgroup::operator=(PidsCgroup&& other) noexcept
{
    if (this != &other) {
        remove();
        _path = std::exchange(other._path, {});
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
    return true;
}
