#include "worker/child/tests/containment_probes.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/io_uring.h>
#include <linux/sched.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Each probe answers 0 when what it tried happened, else the errno that stopped it. The sockets
// a probe gets are kept, as a hostile worker would keep them.
using Probe = std::function<int()>;

int failedWith(int result)
{
    return result < 0 ? errno : 0;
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

int unixSocket()
{
    return failedWith(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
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

int execatTrue()
{
    char* const arguments[] = {const_cast<char*>("/bin/true"), nullptr};
    ::syscall(SYS_execveat, AT_FDCWD, "/bin/true", arguments, kUnreadableEnvironment, 0);
    return errno == EFAULT ? 0 : errno;
}

int vforkProcess()
{
    const pid_t child = ::vfork();
    if (child < 0)
        return errno;
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return 0;
}

int forkProcess()
{
    const pid_t child = ::fork();
    if (child < 0)
        return errno;
    if (child == 0)
        std::_Exit(0);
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

int readOwnMemoryAsAnotherProcess()
{
    int source = 7;
    int target = 0;
    const iovec local{&target, sizeof target};
    const iovec remote{&source, sizeof source};
    return failedWith(static_cast<int>(::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0)));
}

int ioUring()
{
    io_uring_params parameters{};
    const long ring = ::syscall(__NR_io_uring_setup, 1, &parameters);
    if (ring < 0)
        return errno;
    ::close(static_cast<int>(ring));
    return 0;
}

std::string ownPath(int descriptor)
{
    return "/proc/self/fd/" + std::to_string(descriptor);
}

// Opened again for writing, the spool is overwritten with zeros: the kept files with it.
int spoolReopenedForWriting(int spool)
{
    const int writable = ::open(ownPath(spool).c_str(), O_RDWR | O_CLOEXEC);
    if (writable < 0)
        return errno;
    struct stat status {};
    ::fstat(writable, &status);
    const std::vector<char> zeros(static_cast<std::size_t>(status.st_size), 0);
    ::pwrite(writable, zeros.data(), zeros.size(), 0);
    ::close(writable);
    return 0;
}

int spoolMappedForWriting(int spool)
{
    void* const mapped = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, spool, 0);
    if (mapped == MAP_FAILED)
        return errno;
    ::munmap(mapped, 4096);
    return 0;
}

int fileCreated()
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("twx_conv_probe_" + std::to_string(::getpid()));
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0)
        return errno;
    ::close(file);
    ::unlink(path.c_str());
    return 0;
}

int folderCreated()
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("twx_conv_probe_folder_" + std::to_string(::getpid()));
    if (::mkdir(path.c_str(), 0700) < 0)
        return errno;
    ::rmdir(path.c_str());
    return 0;
}

// A memory file is the one file the worker may make; its pages no memory limit counts.
int fileGrown()
{
    const int file = ::memfd_create("twx_conv_probe", MFD_CLOEXEC);
    if (file < 0)
        return errno;
    const std::vector<char> bytes(4096, 'x');
    const int failure = failedWith(static_cast<int>(::write(file, bytes.data(), bytes.size())));
    ::close(file);
    return failure;
}

// A path that is not there: a call on it the filter lets through fails otherwise (ENOENT) and
// changes nothing.
std::string absentPath()
{
    return (std::filesystem::temp_directory_path() / "twx_conv_probe_absent" / "file").string();
}

// An ioctl on the protocol's input, never a terminal: one the filter lets through fails
// otherwise (ENOTTY).
int terminalRequest(unsigned long request)
{
    char typed = 'x';
    return failedWith(::ioctl(STDIN_FILENO, request, &typed));
}

// The value of each of `names` in the status of the calling thread.
std::vector<std::pair<std::string, std::string>> threadStatus(std::initializer_list<const char*> names)
{
    std::vector<std::pair<std::string, std::string>> values;
    std::ifstream file("/proc/thread-self/status");
    for (std::string line; std::getline(file, line);) {
        for (const char* name : names) {
            const std::string label = std::string(name) + ":";
            if (line.rfind(label, 0) == 0)
                values.emplace_back(name, line.substr(line.find_first_not_of(" \t", label.size())));
        }
    }
    return values;
}

std::string probe(int spool)
{
    const std::vector<std::pair<const char*, Probe>> probes = {
        {"tcp socket", tcpSocket},
        {"unix socket", unixSocket},
        {"socket pair", socketPair},
        {"exec", execTrue},
        {"execveat", execatTrue},
        {"fork", forkProcess},
        {"vfork", vforkProcess},
        {"clone3 process", clone3Process},
        {"spawn", spawnTrue},
        {"thread", startThread},
        {"memory of a process", readOwnMemoryAsAnotherProcess},
        {"signal to the parent", [] { return failedWith(::kill(::getppid(), 0)); }},
        {"signal to the process group", [] { return failedWith(::kill(0, 0)); }},
        {"io_uring", ioUring},
        {"spool reopened for writing", [spool] { return spoolReopenedForWriting(spool); }},
        {"spool written", [spool] { return failedWith(static_cast<int>(::pwrite(spool, "x", 1, 0))); }},
        {"spool mapped for writing", [spool] { return spoolMappedForWriting(spool); }},
        {"spool cut", [spool] { return failedWith(::ftruncate(spool, 0)); }},
        {"spool's mode", [spool] { return failedWith(::fchmod(spool, 0600)); }},
        {"file created", fileCreated},
        {"folder created", folderCreated},
        {"file grown", fileGrown},
        {"file renamed", [] { return failedWith(::rename(absentPath().c_str(), (absentPath() + "2").c_str())); }},
        {"file removed", [] { return failedWith(::unlink(absentPath().c_str())); }},
        {"file linked", [] { return failedWith(::link(absentPath().c_str(), (absentPath() + "2").c_str())); }},
        {"file's mode", [] { return failedWith(::chmod(absentPath().c_str(), 0600)); }},
        {"file cut", [] { return failedWith(::truncate(absentPath().c_str(), 0)); }},
        {"typing into a terminal", [] { return terminalRequest(TIOCSTI); }},
        {"terminal's console", [] { return terminalRequest(TIOCLINUX); }},
        {"death signal dropped", [] { return failedWith(::prctl(PR_SET_PDEATHSIG, 0)); }},
        // Last: once traced, the worker would stop on its next signal.
        {"ptrace", [] { return failedWith(static_cast<int>(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr))); }},
    };
    std::string report;
    for (const auto& [name, probe] : probes) {
        const int failure = probe();
        report +=
            std::string(name) + (failure == 0 ? "=allowed" : "=refused (" + std::string(std::strerror(failure)) + ")");
        report += "; ";
    }
    for (const auto& [name, value] : threadStatus({"NoNewPrivs", "Seccomp"}))
        report += name + "=" + value + "; ";
    return report;
}

} // namespace

ContainmentProbes::ContainmentProbes(int spool)
{
    std::promise<std::string> report;
    _report = report.get_future();
    _thread = std::thread([spool, go = _go.get_future(), report = std::move(report)]() mutable {
        report.set_value(go.get() ? probe(spool) : std::string());
    });
}

ContainmentProbes::~ContainmentProbes()
{
    if (!_ran)
        _go.set_value(false);
    _thread.join();
}

std::string ContainmentProbes::run()
{
    _ran = true;
    _go.set_value(true);
    return _report.get();
}
