#include "worker/parent/worker_tasks.h"

#include "common/log.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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

// Once a process: a meeting is never refused for it, the worker's other walls still hold.
void sayOnce(std::once_flag& said, const char* what, const std::string& why)
{
    std::call_once(said, [&] { Log::warn(what, [&] { return Log::Data{{"why", why}}; }); });
}

WorkerTaskBound boundUsersWorker()
{
    const UserTaskLimit userWide{tasksOfUser(::getuid()) + kWorkerThreads + kBesideTheWorkerThreads};
    if (userNamespacesCountTasksApart())
        return OwnUserNamespace{userWide};
    static std::once_flag said;
    sayOnce(said,
            "The kernel counts the converter's workers' threads with their user's other tasks: a worker's threads "
            "may take room from another's.",
            "no user namespace of the user's own counts its tasks apart");
    return userWide;
}

WorkerTaskBound boundRootsWorker()
{
    std::variant<PidsCgroup, std::string> cgroup = std::string("this process's pids cgroup is not mounted");
    if (const std::optional<PidsCgroupFolder> parent = ownPidsCgroupFolder())
        cgroup = PidsCgroup::make(*parent, kWorkerThreads);
    if (PidsCgroup* const made = std::get_if<PidsCgroup>(&cgroup))
        return std::move(*made);
    static std::once_flag said;
    const std::string why = std::get<std::string>(cgroup);
    sayOnce(said,
            "The converter's workers run as root, whom the task limit does not bind, and no pids cgroup can be made "
            "for them: no worker is started.",
            why);
    return NoTaskBound{why};
}

void limitTasks(std::uint64_t tasks) noexcept
{
    const rlimit limit{tasks, tasks};
    ::setrlimit(RLIMIT_NPROC, &limit);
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

bool userNamespacesCountTasksApart()
{
    static const bool apart = [] {
        // A child in a namespace of its own, with room for itself and one task more: a kernel that
        // counts the user's tasks everywhere refuses that one, as the user has more than two.
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit two{2, 2};
            if (::unshare(CLONE_NEWUSER) != 0 || ::setrlimit(RLIMIT_NPROC, &two) != 0)
                ::_exit(1);
            const long second = ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
            if (second == 0)
                ::_exit(0);
            ::_exit(second > 0 && ::waitpid(static_cast<pid_t>(second), nullptr, 0) == second ? 0 : 1);
        }
        int status = 0;
        while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return apart;
}

WorkerTaskBound boundWorkerTasks()
{
    return ::getuid() != 0 ? boundUsersWorker() : boundRootsWorker();
}

bool enterTaskBound(const WorkerTaskBound& bound) noexcept
{
    if (const OwnUserNamespace* const own = std::get_if<OwnUserNamespace>(&bound)) {
        // The namespace first: the limit its creator had then stays the user's bound outside it.
        limitTasks(::unshare(CLONE_NEWUSER) == 0 ? kWorkerThreads : own->otherwise.tasks);
        return true;
    }
    if (const UserTaskLimit* const limit = std::get_if<UserTaskLimit>(&bound)) {
        limitTasks(limit->tasks);
        return true;
    }
    const PidsCgroup* const cgroup = std::get_if<PidsCgroup>(&bound);
    return cgroup && cgroup->join();
}
