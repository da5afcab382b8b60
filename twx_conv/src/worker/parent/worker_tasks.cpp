#include "worker/parent/worker_tasks.h"

#include "common/log.h"
#include "worker/parent/worker_privileges.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <linux/capability.h>
#include <map>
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

// The ordinary user's bound, as the trial of the workers' real user found it: that user's own
// (`realUser` none) or, for root's workers, the overflow user, taken for want of a cgroup.
WorkerTaskBound boundUsersWorker(TaskLimitTrial trial, std::optional<uid_t> realUser, const std::string& noCgroup)
{
    if (trial == TaskLimitTrial::realUserRefused || trial == TaskLimitTrial::notBound) {
        static std::once_flag said;
        const std::string why = noCgroup + "; nor can its workers take a real user of their own or the real user " +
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
    if (trial == TaskLimitTrial::apart) {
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

bool takesItsBound(TaskLimitTrial trial)
{
    return trial == TaskLimitTrial::apart || trial == TaskLimitTrial::withTheUsers;
}

// What a trial found, kept for the user this process is as it asks: one that changes its user
// since (a forked child that takes another) asks anew.
template <typename Found, typename Trial>
Found keptForThisUser(std::optional<uid_t> realUser, Trial trial)
{
    static std::mutex guard;
    static std::map<std::pair<uid_t, std::optional<uid_t>>, Found> kept;
    const std::pair<uid_t, std::optional<uid_t>> key{::getuid(), realUser};
    const std::lock_guard lock(guard);
    if (const auto found = kept.find(key); found != kept.end())
        return found->second;
    return kept[key] = trial();
}

TaskLimitTrial keptTrial(std::optional<uid_t> realUser)
{
    return keptForThisUser<TaskLimitTrial>(realUser, [realUser] { return tryTaskLimit(realUser); });
}

// Without CAP_SETUID no other real user can be taken: an ordinary user's process neither draws one
// nor tries it.
bool holdsSetuid()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capget, &header, sets) == 0 && (sets[0].effective & (1U << CAP_SETUID)) != 0;
}

// Whether this process's workers can take a real user of their own, whom the task limit binds:
// tried once, on one drawn.
bool drawnUsersTakeTheirBound()
{
    return keptForThisUser<bool>(std::nullopt, [] {
        if (!holdsSetuid())
            return false;
        const std::optional<WorkerUser> user = WorkerUser::draw();
        return user && takesItsBound(tryTaskLimit(user->id()));
    });
}

// A real user of the worker's own, where one can be taken and drawn now; why there is no cgroup,
// for root whom the task limit does not bind.
std::optional<WorkerTaskBound> boundByAUserOfItsOwn(const std::string& noCgroup)
{
    if (!drawnUsersTakeTheirBound())
        return std::nullopt;
    std::optional<WorkerUser> user = WorkerUser::draw();
    if (!user) {
        static std::once_flag said;
        sayOnce(said, LogLevel::warn, "No real user of a worker's own could be drawn: the worker takes another bound.",
                {});
        return std::nullopt;
    }
    static std::once_flag said;
    Log::Data data{{"user", user->id()}};
    if (!noCgroup.empty())
        data["no cgroup"] = noCgroup;
    sayOnce(said, LogLevel::info,
            "The converter's workers each take a real user of their own, whom no other process has, and count their "
            "threads with its task limit.",
            data);
    return OwnRealUser{std::move(*user)};
}

void limitTasks(std::uint64_t tasks) noexcept
{
    const rlimit limit{tasks, tasks};
    ::setrlimit(RLIMIT_NPROC, &limit);
}

// The real user only, the effective and saved ones kept: root's worker still opens what root may,
// and keeps the capabilities it drops next. The call itself, not the C library's, which would ask
// every thread it believes the process has to change too, and may wait forever on one the parent
// was starting: the child is cloned from a parent with threads, whose memory it may share.
bool takeRealUser(uid_t user) noexcept
{
    return ::syscall(SYS_setresuid, user, static_cast<uid_t>(-1), static_cast<uid_t>(-1)) == 0;
}

bool takeRealUser(const UserTaskLimit& limit) noexcept
{
    return !limit.realUser || takeRealUser(*limit.realUser);
}

// The child's exit codes in the trial of the task limit.
constexpr int kCountedApart = 0;
constexpr int kCountedWithTheUsers = 1;
constexpr int kRealUserRefused = 2;
constexpr int kNotBound = 3;

// In the trial's child: a task of its own, which lives until it is ended.
pid_t startTask() noexcept
{
    const long task = ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
    if (task == 0) {
        while (true)
            ::pause();
    }
    return static_cast<pid_t>(task);
}

void endTask(pid_t task) noexcept
{
    if (task <= 0)
        return;
    ::kill(task, SIGKILL);
    ::waitpid(task, nullptr, 0);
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

TaskLimitTrial tryTaskLimit(std::optional<uid_t> realUser)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (realUser && !takeRealUser(*realUser))
            ::_exit(kRealUserRefused);
        const bool ownNamespace = ::unshare(CLONE_NEWUSER) == 0;
        dropWorkerPrivileges();
        // Room for itself and one task more in a namespace of its own: a kernel that counts the
        // user's tasks everywhere refuses that one, as the user has more than two. Without, room
        // for itself alone. Either way a task past the room is refused wherever the limit binds.
        const rlim_t room = ownNamespace ? 2 : 1;
        const rlimit limit{room, room};
        ::setrlimit(RLIMIT_NPROC, &limit);
        const pid_t within = ownNamespace ? startTask() : 0;
        if (within < 0)
            ::_exit(kCountedWithTheUsers);
        const pid_t past = startTask();
        endTask(past);
        endTask(within);
        ::_exit(past > 0 ? kNotBound : ownNamespace ? kCountedApart : kCountedWithTheUsers);
    }
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (child <= 0 || !WIFEXITED(status))
        return TaskLimitTrial::withTheUsers;
    switch (WEXITSTATUS(status)) {
    case kCountedApart: return TaskLimitTrial::apart;
    case kRealUserRefused: return TaskLimitTrial::realUserRefused;
    case kNotBound: return TaskLimitTrial::notBound;
    default: return TaskLimitTrial::withTheUsers;
    }
}

TaskLimitTrial ownTaskLimit()
{
    return keptTrial(std::nullopt);
}

std::variant<PidsCgroup, std::string> makeRootsWorkerCgroup()
{
    if (const std::optional<PidsCgroupFolder> parent = ownPidsCgroupFolder())
        return PidsCgroup::make(*parent, kWorkerThreads);
    return std::string("this process's pids cgroup is not mounted");
}

WorkerTaskBound boundWorkerTasks()
{
    // Bound by the task limit as an ordinary user is (root of another user namespace among them):
    // no cgroup is needed.
    if (const TaskLimitTrial own = ownTaskLimit(); own != TaskLimitTrial::notBound) {
        if (std::optional<WorkerTaskBound> ofItsOwn = boundByAUserOfItsOwn({}))
            return std::move(*ofItsOwn);
        return boundUsersWorker(own, std::nullopt, {});
    }
    std::variant<PidsCgroup, std::string> cgroup = makeRootsWorkerCgroup();
    if (PidsCgroup* const made = std::get_if<PidsCgroup>(&cgroup)) {
        static std::once_flag said;
        sayOnce(said, LogLevel::info, "The converter's workers count their threads in a pids cgroup of each one's own.",
                {{"cgroup", made->path()}});
        return std::move(*made);
    }
    const std::string& noCgroup = std::get<std::string>(cgroup);
    if (std::optional<WorkerTaskBound> ofItsOwn = boundByAUserOfItsOwn(noCgroup))
        return std::move(*ofItsOwn);
    const uid_t overflow = overflowUser();
    return boundUsersWorker(keptTrial(overflow), overflow, noCgroup);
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
    if (const OwnRealUser* const own = std::get_if<OwnRealUser>(&bound)) {
        if (!takeRealUser(own->user.id()))
            return false;
        limitTasks(kWorkerThreads);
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
