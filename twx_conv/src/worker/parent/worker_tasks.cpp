#include "worker/parent/worker_tasks.h"

#include <dirent.h>
#include <fstream>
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

std::uint64_t workerTaskLimit()
{
    if (::getuid() == 0)
        return 0;
    return tasksOfUser(::getuid()) + kWorkerThreads + kBesideTheWorkerThreads;
}

void limitWorkerTasks(std::uint64_t tasks)
{
    if (tasks == 0)
        return;
    const rlimit limit{tasks, tasks};
    ::setrlimit(RLIMIT_NPROC, &limit);
}
