/*
 * Answers, inside a SIGSYS handler, the path calls that the seccomp filter traps. The handler
 * reads the trapped call's number and first five arguments from the saved registers and works out
 * a result. It writes that result into the return register, so the thread resumes as if the kernel
 * had answered. Only the status of a descriptor itself is answered, through fstat. Any real path
 * gets EACCES, and any other call gets ENOSYS.
 */
#include "worker/child/worker_path_calls.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// A call's arguments and where its result goes, as the trapped thread left them.
struct Call {
    long number;
    // Five slots are enough for statx, whose buffer is its fifth argument (index 4).
    std::uintptr_t args[5];
};

#if defined(__x86_64__)
Call callOf(const siginfo_t* info, const ucontext_t* context)
{
    const greg_t* registers = context->uc_mcontext.gregs;
    // On x86-64 the kernel takes the fourth argument in r10, not rcx as ordinary calls do.
    return {info->si_syscall,
            {static_cast<std::uintptr_t>(registers[REG_RDI]), static_cast<std::uintptr_t>(registers[REG_RSI]),
             static_cast<std::uintptr_t>(registers[REG_RDX]), static_cast<std::uintptr_t>(registers[REG_R10]),
             static_cast<std::uintptr_t>(registers[REG_R8])}};
}

void setResult(ucontext_t* context, long result)
{
    context->uc_mcontext.gregs[REG_RAX] = result;
}
#elif defined(__aarch64__)
Call callOf(const siginfo_t* info, const ucontext_t* context)
{
    const auto* registers = context->uc_mcontext.regs;
    return {info->si_syscall, {registers[0], registers[1], registers[2], registers[3], registers[4]}};
}

void setResult(ucontext_t* context, long result)
{
    context->uc_mcontext.regs[0] = static_cast<unsigned long long>(result);
}
#else
#error "the worker's path calls are answered on x86-64 and AArch64 only"
#endif

long failed(long result)
{
    // Turns the raw syscall's -1 plus errno into the kernel's own convention: a closed fd yields
    // -EBADF.
    return result < 0 ? -errno : result;
}

// A descriptor's status (an empty path with AT_EMPTY_PATH, glibc's fstat); a path is refused
// unlooked.
long statusOf(int fd, const char* path, std::uintptr_t flags, struct stat* status)
{
    // Nothing is looked up by name, so no file outside the descriptors the worker holds can be
    // inspected.
    if (path[0] != '\0' || (flags & AT_EMPTY_PATH) == 0)
        return -EACCES;
    return failed(::syscall(SYS_fstat, fd, status));
}

statx_timestamp timestampOf(const timespec& time)
{
    return {time.tv_sec, static_cast<std::uint32_t>(time.tv_nsec), 0};
}

long extendedStatusOf(int fd, const char* path, std::uintptr_t flags, struct statx* into)
{
    struct stat status {};
    const long result = statusOf(fd, path, flags, &status);
    if (result < 0)
        return result;
    std::memset(into, 0, sizeof *into);
    // Only the basic fields are filled; the caller's requested mask is ignored.
    into->stx_mask = STATX_BASIC_STATS;
    into->stx_blksize = static_cast<std::uint32_t>(status.st_blksize);
    into->stx_nlink = static_cast<std::uint32_t>(status.st_nlink);
    into->stx_uid = status.st_uid;
    into->stx_gid = status.st_gid;
    into->stx_mode = static_cast<std::uint16_t>(status.st_mode);
    into->stx_ino = status.st_ino;
    into->stx_size = static_cast<std::uint64_t>(status.st_size);
    into->stx_blocks = static_cast<std::uint64_t>(status.st_blocks);
    into->stx_atime = timestampOf(status.st_atim);
    into->stx_mtime = timestampOf(status.st_mtim);
    into->stx_ctime = timestampOf(status.st_ctim);
    into->stx_rdev_major = major(status.st_rdev);
    into->stx_rdev_minor = minor(status.st_rdev);
    into->stx_dev_major = major(status.st_dev);
    into->stx_dev_minor = minor(status.st_dev);
    return 0;
}

long answer(const Call& call)
{
    // The arguments are addresses in this same process, so they can be read directly.
    const auto path = [&call](int at) { return reinterpret_cast<const char*>(call.args[at]); };
    const auto fd = static_cast<int>(call.args[0]);
    switch (call.number) {
    // newfstatat takes its flags as the fourth argument, while statx takes them as the third and
    // its buffer as the fifth.
    case SYS_newfstatat: return statusOf(fd, path(1), call.args[3], reinterpret_cast<struct stat*>(call.args[2]));
    case SYS_statx: return extendedStatusOf(fd, path(1), call.args[2], reinterpret_cast<struct statx*>(call.args[4]));
    case SYS_access:
    case SYS_faccessat:
    case SYS_faccessat2:
    case SYS_readlink:
    case SYS_readlinkat: return -EACCES;
    default: return -ENOSYS;
    }
}

void answerTrapped(int, siginfo_t* info, void* context)
{
    // The handler may run between any two statements, and its fstat can change errno.
    const int savedErrno = errno;
    auto* const user = static_cast<ucontext_t*>(context);
    setResult(user, answer(callOf(info, user)));
    errno = savedErrno;
}

} // namespace

void answerPathCalls()
{
    struct sigaction trapped {};
    trapped.sa_sigaction = answerTrapped;
    // SA_SIGINFO is what provides si_syscall and the register context.
    trapped.sa_flags = SA_SIGINFO;
    sigemptyset(&trapped.sa_mask);
    if (::sigaction(SIGSYS, &trapped, nullptr) != 0)
        throw std::runtime_error(std::string("the converter's worker could not be shut in (path calls: ") +
                                 std::strerror(errno) + ")");
}
