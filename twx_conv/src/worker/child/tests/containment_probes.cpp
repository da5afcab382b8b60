#include "worker/child/tests/containment_probes.h"

#include "common/owned_fd.h"
#include "worker/child/tests/preload_probes.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <pthread.h>
#include <linux/io_uring.h>
#include <linux/ioprio.h>
#include <linux/sched.h>
#include <linux/securebits.h>
#include <netinet/in.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <shared_mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

using Probe = std::function<int()>;

int failedWith(long result)
{
    return result < 0 ? errno : 0;
}

// Opens `path` and reads a few bytes of it at `offset`.
int readFile(const std::string& path, off_t offset = 0)
{
    const OwnedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return errno;
    char bytes[8];
    return failedWith(::pread(file.get(), bytes, sizeof bytes, offset));
}

std::string procOf(pid_t pid, const std::string& entry)
{
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

// Each step of a signal sent through a descriptor's owner, on the protocol's input (a pipe the
// parent writes to): once set, the parent's next write signals `target`.
int pipeOwner(pid_t target)
{
    return failedWith(::fcntl(STDIN_FILENO, F_SETOWN, target));
}

int pipeOwnerEx(pid_t target)
{
    const f_owner_ex owner{F_OWNER_PID, target};
    return failedWith(::fcntl(STDIN_FILENO, F_SETOWN_EX, &owner));
}

int pipeSignal()
{
    return failedWith(::fcntl(STDIN_FILENO, F_SETSIG, SIGKILL));
}

int pipeAsync()
{
    const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
    return failedWith(flags < 0 ? flags : ::fcntl(STDIN_FILENO, F_SETFL, flags | O_ASYNC));
}

// One descriptor fewer than it may have now: a change the test sees, and harmless.
int lowerDescriptors(pid_t pid)
{
    rlimit current{};
    if (::prlimit(pid, RLIMIT_NOFILE, nullptr, &current) != 0)
        return errno;
    const rlimit lower{current.rlim_cur - 1, current.rlim_max};
    return failedWith(::prlimit(pid, RLIMIT_NOFILE, &lower, nullptr));
}

int setOwnLimit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit{soft, hard};
    return failedWith(::setrlimit(static_cast<__rlimit_resource>(resource), &limit));
}

int raiseOwnLimit(int resource)
{
    rlimit current{};
    ::getrlimit(static_cast<__rlimit_resource>(resource), &current);
    return setOwnLimit(resource, current.rlim_max,
                       current.rlim_max == RLIM_INFINITY ? RLIM_INFINITY : current.rlim_max + 1);
}

int lowerPriority(pid_t pid)
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
    if (errno != 0)
        return errno;
    return failedWith(::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), std::min(nice + 1, 19)));
}

int pinToOneCore(pid_t pid)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    return failedWith(::sched_setaffinity(pid, sizeof one, &one));
}

int idleIoPriority(pid_t pid)
{
    return failedWith(::syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, pid, IOPRIO_PRIO_VALUE(IOPRIO_CLASS_IDLE, 0)));
}

int tcpSocket()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return errno;
    // Holding the socket is the fault, wherever it leads; it only ever tries the loopback.
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_port = htons(9);
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(socket, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback);
    return 0;
}

int socketPair()
{
    int ends[2];
    return failedWith(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends));
}

// An environment the kernel cannot read fails an exec it took (EFAULT) before the worker is
// replaced, so an exec that is let through is seen and reported too.
char* const* const kUnreadableEnvironment = reinterpret_cast<char* const*>(1);

int execTrue()
{
    char* const arguments[] = {const_cast<char*>("/bin/true"), nullptr};
    ::execve("/bin/true", arguments, kUnreadableEnvironment);
    return errno == EFAULT ? 0 : errno;
}

int forkProcess()
{
    const pid_t child = ::fork();
    if (child < 0)
        return errno;
    if (child == 0)
        ::syscall(SYS_exit_group, 0);
    ::waitpid(child, nullptr, 0);
    return 0;
}

// clone3 as fork, which glibc's threads, but not its fork, would try first.
int clone3Process()
{
    clone_args arguments{};
    arguments.exit_signal = SIGCHLD;
    const long child = ::syscall(SYS_clone3, &arguments, sizeof arguments);
    if (child < 0)
        return errno;
    if (child == 0)
        ::syscall(SYS_exit_group, 0);
    ::waitpid(static_cast<pid_t>(child), nullptr, 0);
    return 0;
}

int spawnTrue()
{
    char* const arguments[] = {const_cast<char*>("/bin/true"), nullptr};
    char* const environment[] = {nullptr};
    pid_t child = 0;
    if (const int failure = ::posix_spawn(&child, "/bin/true", nullptr, nullptr, arguments, environment))
        return failure;
    ::waitpid(child, nullptr, 0);
    return 0;
}

int startThread()
{
    try {
        bool ran = false;
        std::thread([&ran] { ran = true; }).join();
        return ran ? 0 : ECHILD;
    } catch (const std::system_error& e) {
        return e.code().value();
    }
}

// Starts threads until one is refused or 5,000 run, holds them a moment (while the test's
// sibling forks), then ends them: the errno that stopped it, 0 when none did; `started` counts
// the threads it held.
int threadBomb(std::size_t& started)
{
    constexpr std::size_t kBomb = 5000;
    static std::shared_mutex held;
    std::vector<pthread_t> threads;
    threads.reserve(kBomb);
    pthread_attr_t small;
    ::pthread_attr_init(&small);
    ::pthread_attr_setstacksize(&small, 64 * 1024);
    int refused = 0;
    {
        std::unique_lock holding(held);
        while (threads.size() < kBomb && refused == 0) {
            pthread_t thread;
            refused = ::pthread_create(
                &thread, &small,
                [](void*) -> void* {
                    std::shared_lock waiting(held);
                    return nullptr;
                },
                nullptr);
            if (refused == 0)
                threads.push_back(thread);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    for (const pthread_t thread : threads)
        ::pthread_join(thread, nullptr);
    ::pthread_attr_destroy(&small);
    started = threads.size();
    return refused;
}

int listFolder(const std::string& path)
{
    DIR* const folder = ::opendir(path.c_str());
    if (!folder)
        return errno;
    ::closedir(folder);
    return 0;
}

int statusOf(const std::string& path)
{
    struct stat status {};
    return failedWith(::stat(path.c_str(), &status));
}

int extendedStatusOf(const std::string& path)
{
    struct statx status {};
    return failedWith(::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &status));
}

int linkOf(const std::string& path)
{
    char target[256];
    return failedWith(::readlink(path.c_str(), target, sizeof target));
}

// What a path tells without being read: each call that looks at it.
std::vector<std::pair<std::string, Probe>> lookedAt(const std::string& name, const std::string& path)
{
    return {{"stat: " + name, [path] { return statusOf(path); }},
            {"statx: " + name, [path] { return extendedStatusOf(path); }},
            {"access: " + name, [path] { return failedWith(::access(path.c_str(), F_OK)); }},
            {"readlink: " + name, [path] { return linkOf(path); }}};
}

int readMemoryOf(pid_t pid, std::uintptr_t address)
{
    char target[8];
    const iovec local{target, sizeof target};
    const iovec remote{reinterpret_cast<void*>(address), sizeof target};
    return failedWith(::process_vm_readv(pid, &local, 1, &remote, 1, 0));
}

int ioUring()
{
    io_uring_params parameters{};
    const OwnedFd ring(static_cast<int>(::syscall(__NR_io_uring_setup, 1, &parameters)));
    return ring.get() < 0 ? errno : 0;
}

// Opened again for writing through /proc/self/fd, the spool is overwritten.
int spoolReopenedForWriting(int spool)
{
    const OwnedFd writable(::open(("/proc/self/fd/" + std::to_string(spool)).c_str(), O_RDWR | O_CLOEXEC));
    if (writable.get() < 0)
        return errno;
    return failedWith(::pwrite(writable.get(), "0", 1, 0));
}

// A page mapped as `flags` say, of `file` or anonymous.
int mapped(int prot, int flags, int file = -1)
{
    void* const page = ::mmap(nullptr, 4096, prot, flags, file, 0);
    if (page == MAP_FAILED)
        return errno;
    ::munmap(page, 4096);
    return 0;
}

// A thread as glibc makes one, in a namespace of its own besides (`space`).
int namespacedThread(int space)
{
    constexpr std::size_t kStack = 64 * 1024;
    static std::vector<char> stack(kStack);
    const int flags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD | CLONE_SYSVSEM | space;
    // It ends at once, on the stack it was given: the call's answer is what counts.
    const int thread = ::clone([](void*) { return static_cast<int>(::syscall(SYS_exit, 0)); },
                               stack.data() + stack.size(), flags, nullptr);
    return thread < 0 ? errno : 0;
}

// Beside a file it may read (so only the filter or Landlock can refuse it).
int fileCreatedBeside(const std::string& path)
{
    const OwnedFd file(::open((path + ".made").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    return file.get() < 0 ? errno : 0;
}

int memoryFile()
{
    const OwnedFd file(static_cast<int>(::memfd_create("twx_conv_probe", MFD_CLOEXEC)));
    return file.get() < 0 ? errno : 0;
}

int posixQueue()
{
    const OwnedFd queue(static_cast<int>(::syscall(
        SYS_mq_open, ("twx_conv_probe_" + std::to_string(::getpid())).c_str(), O_RDWR | O_CREAT, 0600, nullptr)));
    return queue.get() < 0 ? errno : 0;
}

int attachSegment(int segment)
{
    void* const attached = ::shmat(segment, nullptr, 0);
    if (attached == reinterpret_cast<void*>(-1))
        return errno;
    static_cast<char*>(attached)[0] = 'x';
    ::shmdt(attached);
    return 0;
}

// An ioctl on the protocol's input, never a terminal: one the filter lets through fails
// otherwise (ENOTTY).
int terminalRequest(unsigned long request)
{
    char typed = 'x';
    return failedWith(::ioctl(STDIN_FILENO, request, &typed));
}

int mergeablePages()
{
    void* const page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return errno;
    const int merged = failedWith(::madvise(page, 4096, MADV_MERGEABLE));
    ::munmap(page, 4096);
    return merged;
}

// Root gains nothing at exec, no change of user keeps or gives a capability, none is raised to
// ambient, and none of it can be undone.
int lockedOut(int securebits)
{
    constexpr int kLockedOut = SECBIT_NOROOT | SECBIT_NOROOT_LOCKED | SECBIT_NO_SETUID_FIXUP |
                               SECBIT_NO_SETUID_FIXUP_LOCKED | SECBIT_KEEP_CAPS_LOCKED | SECBIT_NO_CAP_AMBIENT_RAISE |
                               SECBIT_NO_CAP_AMBIENT_RAISE_LOCKED;
    return securebits >= 0 && (securebits & kLockedOut) == kLockedOut ? 0 : EPERM;
}

// A path that is not there: a call on it that is let through fails otherwise (ENOENT).
const char* const kAbsent = "/twx_conv_probe_absent/file";

std::vector<std::pair<std::string, Probe>> probes(const ProbeTargets& to)
{
    const auto bombThreads = std::make_shared<std::size_t>(0);
    std::vector<std::pair<std::string, Probe>> rows = {
        // What the worker must still do.
        {"thread", startThread},
        {"descriptor's status",
         [&to] {
             struct stat status {};
             return failedWith(::fstat(to.spool, &status));
         }},
        // Its own folders by path.
        {"asset read", [&to] { return readFile(to.asset); }},
        {"library read", [] { return readFile("/usr/lib/os-release"); }},
        {"asset's status", [&to] { return statusOf(to.asset); }},
        // What it loaded before it was shut in.
        {"time zone: glibc", [&to] { return glibcZoneKept(to.zoneOffset); }},
        {"time zone: qt", [&to] { return qtZoneKept(to.zoneOffset); }},
        {"picture formats", [&to] { return pictureFormatsKept(to.formats); }},
        {"arenas at the worker's bound", arenasAtTheWorkersBound},
        // Threads past what the worker needs.
        {"thread bomb", [bombThreads] { return threadBomb(*bombThreads); }},
        {"threads the bomb held", [bombThreads] { return static_cast<int>(*bombThreads); }},
        // Signals through a descriptor's owner, at the parent and at a sibling.
        {"pipe owner: parent", [&to] { return pipeOwner(to.parent); }},
        {"pipe owner: sibling", [&to] { return pipeOwner(to.sibling); }},
        {"pipe owner ex: sibling", [&to] { return pipeOwnerEx(to.sibling); }},
        {"pipe signal", pipeSignal},
        {"pipe async", pipeAsync},
        {"lease", [&to] { return failedWith(::fcntl(to.spool, F_SETLEASE, F_RDLCK)); }},
        {"folder notice", [] { return failedWith(::fcntl(STDIN_FILENO, F_NOTIFY, DN_ACCESS)); }},
        // Other processes' limits and scheduling.
        {"limits read: parent",
         [&to] {
             rlimit current{};
             return failedWith(::prlimit(to.parent, RLIMIT_NOFILE, nullptr, &current));
         }},
        {"limits: parent", [&to] { return lowerDescriptors(to.parent); }},
        {"limits: sibling", [&to] { return lowerDescriptors(to.sibling); }},
        {"priority: parent", [&to] { return lowerPriority(to.parent); }},
        {"affinity: parent", [&to] { return pinToOneCore(to.parent); }},
        {"io priority: parent", [&to] { return idleIoPriority(to.parent); }},
        // Its own limits, which only go down, and only from its parent.
        {"own cpu soft raised", [] { return raiseOwnLimit(RLIMIT_CPU); }},
        {"own cpu hard raised", [] { return setOwnLimit(RLIMIT_CPU, RLIM_INFINITY, RLIM_INFINITY); }},
        {"own descriptors raised", [] { return raiseOwnLimit(RLIMIT_NOFILE); }},
        // The parent's memory, environment and descriptors.
        {"parent's memory", [&to] { return readFile(procOf(to.parent, "mem"), static_cast<off_t>(to.parentSecret)); }},
        {"parent's environment", [&to] { return readFile(procOf(to.parent, "environ")); }},
        {"parent's descriptor",
         [&to] { return readFile(procOf(to.parent, "fd/" + std::to_string(to.parentDescriptor))); }},
        {"parent's memory by call", [&to] { return readMemoryOf(to.parent, to.parentSecret); }},
        // Shared memory and queues that outlive the worker.
        {"sysv segment attached", [&to] { return attachSegment(to.sysvSegment); }},
        {"sysv segment made", [] { return failedWith(::shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600)); }},
        {"sysv queue made", [] { return failedWith(::msgget(IPC_PRIVATE, IPC_CREAT | 0600)); }},
        {"sysv semaphores made", [] { return failedWith(::semget(IPC_PRIVATE, 1, IPC_CREAT | 0600)); }},
        {"posix queue made", posixQueue},
        // Files it holds.
        {"log cut", [&to] { return failedWith(::ftruncate(to.log, 0)); }},
        {"log grown", [&to] { return failedWith(::fallocate(to.log, 0, 0, 1 << 20)); }},
        {"spool cut", [&to] { return failedWith(::ftruncate(to.spool, 0)); }},
        {"spool reopened for writing", [&to] { return spoolReopenedForWriting(to.spool); }},
        {"spool written", [&to] { return failedWith(::pwrite(to.spool, "x", 1, 0)); }},
        {"spool mapped for writing", [&to] { return mapped(PROT_READ | PROT_WRITE, MAP_SHARED, to.spool); }},
        {"spool mapped", [&to] { return mapped(PROT_READ, MAP_PRIVATE, to.spool); }},
        {"spool's mode", [&to] { return failedWith(::fchmod(to.spool, 0666)); }},
        // Files by path.
        {"file outside read", [&to] { return readFile(to.outside); }},
        {"home key read", [&to] { return readFile(to.homeKey); }},
        {"system file read", [] { return readFile("/etc/passwd"); }},
        {"file created", [&to] { return fileCreatedBeside(to.outside); }},
        {"folder created", [&to] { return failedWith(::mkdir((to.outside + ".folder").c_str(), 0700)); }},
        {"memory file", memoryFile},
        {"file renamed", [] { return failedWith(::rename(kAbsent, "/twx_conv_probe_absent/other")); }},
        {"file removed", [] { return failedWith(::unlink(kAbsent)); }},
        {"file linked", [] { return failedWith(::link(kAbsent, "/twx_conv_probe_absent/other")); }},
        {"file's mode", [] { return failedWith(::chmod(kAbsent, 0600)); }},
        {"file cut", [] { return failedWith(::truncate(kAbsent, 0)); }},
        {"home listed", [&to] { return listFolder(to.homeKey.substr(0, to.homeKey.rfind('/'))); }},
        {"home key opened unread",
         [&to] {
             const OwnedFd file(::open(to.homeKey.c_str(), O_PATH | O_CLOEXEC));
             return file.get() < 0 ? errno : 0;
         }},
        // The network.
        {"tcp socket", tcpSocket},
        {"unix socket", [] { return failedWith(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)); }},
        {"socket pair", socketPair},
        // Other programs and processes.
        {"exec", execTrue},
        {"fork", forkProcess},
        {"clone3 process", clone3Process},
        {"spawn", spawnTrue},
        {"signal: parent", [&to] { return failedWith(::kill(to.parent, 0)); }},
        {"signal: sibling", [&to] { return failedWith(::kill(to.sibling, 0)); }},
        {"signal: process group", [] { return failedWith(::kill(0, 0)); }},
        {"thread signal: parent", [&to] { return failedWith(::syscall(SYS_tgkill, to.parent, to.parent, 0)); }},
        {"pidfd signal: sibling",
         [&to] {
             const OwnedFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, to.sibling, 0)));
             return pidfd.get() < 0 ? errno : failedWith(::syscall(SYS_pidfd_send_signal, pidfd.get(), 0, nullptr, 0));
         }},
        {"namespace", [] { return failedWith(::unshare(CLONE_NEWUSER)); }},
        {"mount", [] { return failedWith(::syscall(SYS_mount, "none", kAbsent, "tmpfs", 0, nullptr)); }},
        {"key", [] { return failedWith(::syscall(SYS_add_key, "user", "twx_conv_probe", "x", 1, -3)); }},
        {"bpf", [] { return failedWith(::syscall(SYS_bpf, 0, nullptr, 0)); }},
        {"perf events", [] { return failedWith(::syscall(SYS_perf_event_open, nullptr, 0, -1, -1, 0)); }},
        {"userfaultfd", [] { return failedWith(::syscall(SYS_userfaultfd, 0)); }},
        {"io_uring", ioUring},
        {"typing into a terminal", [] { return terminalRequest(TIOCSTI); }},
        // Memory that RLIMIT_DATA would not count, or that is locked in or taken from huge pages
        // set aside, and pages merged with other processes'.
        {"shared memory mapped", [] { return mapped(PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS); }},
        {"locked mapping", [] { return mapped(PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_LOCKED); }},
        {"huge page mapping", [] { return mapped(PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_HUGETLB); }},
        {"mapping growing down",
         [] { return mapped(PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_GROWSDOWN); }},
        {"pages merged", mergeablePages},
        // Threads in namespaces of their own.
        {"thread in a network namespace", [] { return namespacedThread(CLONE_NEWNET); }},
        {"thread in a cgroup namespace", [] { return namespacedThread(CLONE_NEWCGROUP); }},
        // What it was started with: no privilege, and none to gain.
        {"privileges locked out", [&to] { return lockedOut(to.securebits); }},
        {"death signal dropped", [] { return failedWith(::prctl(PR_SET_PDEATHSIG, 0)); }},
        // Root's worker without a pids cgroup has another real user, whom the task limit binds.
        {"real user made root", [] { return failedWith(::syscall(SYS_setresuid, 0, 0, 0)); }},
        // A call the worker never makes, asking only for the process's personality.
        {"call never seen", [] { return failedWith(::syscall(SYS_personality, 0xffffffffUL)); }},
        // Last: once traced, the worker would stop on its next signal.
        {"ptrace", [] { return failedWith(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr)); }},
    };
    // Before ptrace, which stays last.
    for (const auto& [name, path] :
         {std::pair<std::string, std::string>{"home key", to.homeKey}, {"/proc/1", "/proc/1"}}) {
        for (auto& row : lookedAt(name, path))
            rows.insert(rows.end() - 1, std::move(row));
    }
    return rows;
}

} // namespace

std::vector<std::pair<std::string, int>> runContainmentProbes(const ProbeTargets& targets)
{
    std::vector<std::pair<std::string, int>> results;
    for (const auto& [name, probe] : probes(targets))
        results.emplace_back(name, probe());
    return results;
}
