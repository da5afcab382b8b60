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

// Once a process for each bound: which one holds a process's workers, and why where it is not
// the first choice. A meeting is never refused for it, the worker's other walls still hold.
void sayOnce(std::once_flag& said, LogLevel level, const char* what, const Log::Data& data)
{
    std::call_once(said, [&] { Log::log(level, what, data); });
}

WorkerTaskBound boundUsersWorker(std::optional<uid_t> realUser, const std::string& noCgroup)
{
    const WorkerTaskCounting counting = workerTaskCounting();
    if (counting == WorkerTaskCounting::realUserRefused) {
        static std::once_flag said;
        const std::string why = noCgroup + "; nor can its workers take the real user " +
                                std::to_string(realUser.value_or(::getuid())) + ", whom the task limit binds";
        sayOnce(said, LogLevel::warn,
                "The converter's workers run as root, whom the task limit does not bind, and nothing else can count "
                "their threads: no worker is started.",
                {{"why", why}});
        return NoTaskBound{why};
    }
    const uid_t counted = realUser.value_or(::getuid());
    const UserTaskLimit userWide{tasksOfUser(counted) + kWorkerThreads + kBesideTheWorkerThreads, realUser};
    Log::Data data{{"user", counted}};
    if (realUser)
        data["no cgroup"] = noCgroup;
    if (counting == WorkerTaskCounting::apart) {
        static std::once_flag said;
        sayOnce(said, LogLevel::info,
                realUser ? "The converter's workers run as root with no pids cgroup to count them: each takes the "
                           "overflow user as its real user and counts its threads in a user namespace of its own."
                         : "The converter's workers count their threads in a user namespace of each one's own.",
                data);
        return OwnUserNamespace{userWide};
    }
    static std::once_flag said;
    sayOnce(said, LogLevel::warn,
            realUser ? "The converter's workers run as root with no pids cgroup to count them: each takes the overflow "
                       "user as its real user, whose task limit counts its threads with that user's other tasks; a "
                       "worker's threads may take room from another's."
                     : "The kernel counts the converter's workers' threads with their user's other tasks: a worker's "
                       "threads may take room from another's.",
            data);
    return userWide;
}

void limitTasks(std::uint64_t tasks) noexcept
{
    const rlimit limit{tasks, tasks};
    ::setrlimit(RLIMIT_NPROC, &limit);
}

// The real user only, the effective and saved ones kept: root's worker still opens what root may,
// and keeps the capabilities it drops next. The call itself, not the C library's, which would ask
// every thread of the process to change too: the child may share the parent's memory.
bool takeRealUser(uid_t user) noexcept
{
    return ::syscall(SYS_setresuid, user, static_cast<uid_t>(-1), static_cast<uid_t>(-1)) == 0;
}

bool takeRealUser(const UserTaskLimit& limit) noexcept
{
    return !limit.realUser || takeRealUser(*limit.realUser);
}

// The child's exit codes in the trial of how tasks are counted.
constexpr int kCountedApart = 0;
constexpr int kCountedWithTheUsers = 1;
constexpr int kRealUserRefused = 2;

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

uid_t overflowUser()
{
    std::ifstream file("/proc/sys/kernel/overflowuid");
    long uid = 65534;
    file >> uid;
    return static_cast<uid_t>(uid);
}

WorkerTaskCounting workerTaskCounting()
{
    static const WorkerTaskCounting counting = [] {
        const uid_t realUser = ::getuid() == 0 ? overflowUser() : ::getuid();
        // A child in a namespace of its own, with room for itself and one task more: a kernel that
        // counts the user's tasks everywhere refuses that one, as the user has more than two.
        const pid_t child = ::fork();
        if (child == 0) {
            if (!takeRealUser(realUser))
                ::_exit(kRealUserRefused);
            const rlimit two{2, 2};
            if (::unshare(CLONE_NEWUSER) != 0 || ::setrlimit(RLIMIT_NPROC, &two) != 0)
                ::_exit(kCountedWithTheUsers);
            const long second = ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
            if (second == 0)
                ::_exit(0);
            ::_exit(second > 0 && ::waitpid(static_cast<pid_t>(second), nullptr, 0) == second ? kCountedApart
                                                                                              : kCountedWithTheUsers);
        }
        int status = 0;
        while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == kCountedApart)
            return WorkerTaskCounting::apart;
        if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == kRealUserRefused)
            return WorkerTaskCounting::realUserRefused;
        return WorkerTaskCounting::withTheUsers;
    }();
    return counting;
}

std::variant<PidsCgroup, std::string> makeRootsWorkerCgroup()
{
    if (const std::optional<PidsCgroupFolder> parent = ownPidsCgroupFolder())
        return PidsCgroup::make(*parent, kWorkerThreads);
    return std::string("this process's pids cgroup is not mounted");
}

WorkerTaskBound boundWorkerTasks()
{
    if (::getuid() != 0)
        return boundUsersWorker(std::nullopt, {});
    std::variant<PidsCgroup, std::string> cgroup = makeRootsWorkerCgroup();
    if (PidsCgroup* const made = std::get_if<PidsCgroup>(&cgroup)) {
        static std::once_flag said;
        sayOnce(said, LogLevel::info, "The converter's workers count their threads in a pids cgroup of each one's own.",
                {{"cgroup", made->path()}});
        return std::move(*made);
    }
    return boundUsersWorker(overflowUser(), std::get<std::string>(cgroup));
}

bool enterTaskBound(const WorkerTaskBound& bound) noexcept
{
    if (const OwnUserNamespace* const own = std::get_if<OwnUserNamespace>(&bound)) {
        // The real user first: the namespace counts the tasks of the user who makes it. Then the
        // namespace: the limit its creator had then stays the user's bound outside it.
        if (!takeRealUser(own->otherwise))
            return false;
        limitTasks(::unshare(CLONE_NEWUSER) == 0 ? kWorkerThreads : own->otherwise.tasks);
        return true;
    }
    if (const UserTaskLimit* const limit = std::get_if<UserTaskLimit>(&bound)) {
        if (!takeRealUser(*limit))
            return false;
        limitTasks(limit->tasks);
        return true;
    }
    const PidsCgroup* const cgroup = std::get_if<PidsCgroup>(&bound);
    return cgroup && cgroup->join();
}
