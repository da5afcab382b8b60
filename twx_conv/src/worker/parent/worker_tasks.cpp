#include "worker/parent/worker_tasks.h"

#include "common/log.h"

#include <dirent.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The real user and the thread count of a process, from its status.
struct TaskStatus {
    long uid = -1;
    std::uint64_t threads = 0;
};

TaskStatus statusOf(const std::string& pid)
{
    TaskStatus status;
    std::ifstream file("/proc/" + pid + "/status");
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("Uid:"))
            status.uid = std::stol(line.substr(4));
        else if (line.starts_with("Threads:"))
            status.threads = std::stoull(line.substr(8));
    }
    return status;
}

} // namespace

std::uint64_t tasksOfUser(uid_t uid)
{
    std::uint64_t tasks = 0;
    DIR* const processes = ::opendir("/proc");
    if (!processes)
        return 0;
    while (const dirent* entry = ::readdir(processes)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process that ended meanwhile has no status left and counts nothing.
        const TaskStatus status = statusOf(name);
        if (status.uid == static_cast<long>(uid))
            tasks += status.threads;
    }
    ::closedir(processes);
    return tasks;
}

WorkerTaskBound boundWorkerTasks()
{
    if (::getuid() != 0)
        return UserTaskLimit{tasksOfUser(::getuid()) + kWorkerThreads + kBesideTheWorkerThreads};
    std::variant<PidsCgroup, std::string> cgroup = std::string("this process's pids cgroup is not mounted");
    if (const std::optional<PidsCgroupFolder> parent = ownPidsCgroupFolder())
        cgroup = PidsCgroup::make(*parent, kWorkerThreads);
    if (PidsCgroup* const made = std::get_if<PidsCgroup>(&cgroup))
        return std::move(*made);
    // A meeting is never refused for it: the worker's other walls still hold.
    static std::once_flag said;
    const std::string why = std::get<std::string>(cgroup);
    std::call_once(said, [&] {
        Log::warn("The converter's workers run as root, whom the task limit does not bind, and no pids cgroup can "
                  "be made for them: a worker's threads are not counted.",
                  [&] {
                      return Log::Data{{"why", why}};
                  });
    });
    return UncountedTasks{why};
}

void enterTaskBound(const WorkerTaskBound& bound) noexcept
{
    if (const UserTaskLimit* const limit = std::get_if<UserTaskLimit>(&bound)) {
        const rlimit tasks{limit->tasks, limit->tasks};
        ::setrlimit(RLIMIT_NPROC, &tasks);
    } else if (const PidsCgroup* const cgroup = std::get_if<PidsCgroup>(&bound)) {
        cgroup->join();
    }
}
