#include "worker/child/worker_containment.h"

#include <seccomp.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Refused whatever their arguments. What the worker does needs none of them: it reads files
// and its assets, maps memory, runs threads and writes to the pipes and the error output it was
// started with.
constexpr const char* kRefused[] = {
    // Other programs and processes: it starts none, looks into none and changes no namespace.
    "execve", "execveat", "fork", "vfork", "ptrace", "process_vm_readv", "process_vm_writev", "pidfd_open",
    "pidfd_getfd", "pidfd_send_signal", "tkill", "unshare", "setns",
    // The network, and sockets that a descriptor could cross.
    "socket", "socketpair", "connect", "bind", "listen", "accept", "accept4",
    // Files and folders: none is created, renamed, removed, linked, cut or given other rights.
    // (ftruncate stays: the script engine sizes the memory files it names its mappings with.)
    "creat", "rename", "renameat", "renameat2", "unlink", "unlinkat", "link", "linkat", "symlink", "symlinkat", "mkdir",
    "mkdirat", "rmdir", "mknod", "mknodat", "truncate", "fallocate", "chmod", "fchmod", "fchmodat", "fchmodat2",
    "chown", "fchown", "lchown", "fchownat", "utime", "utimes", "utimensat", "futimesat", "setxattr", "lsetxattr",
    "fsetxattr", "removexattr", "lremovexattr", "fremovexattr", "name_to_handle_at", "open_by_handle_at",
    // Mounts and the system's state.
    "mount", "umount2", "pivot_root", "chroot", "fsopen", "fsconfig", "fsmount", "fspick", "move_mount", "open_tree",
    "mount_setattr", "swapon", "swapoff", "acct", "quotactl", "reboot", "kexec_load", "kexec_file_load", "init_module",
    "finit_module", "delete_module",
    // Ways past the filter (io_uring's requests pass no filter) and into the kernel's rarer paths.
    "io_uring_setup", "io_uring_enter", "io_uring_register", "bpf", "perf_event_open", "userfaultfd", "add_key",
    "request_key", "keyctl"};

// Refused as absent: their callers fall back to calls whose arguments the filter can read
// (glibc's threads to clone, whose flags are in a register rather than behind a pointer).
constexpr const char* kAbsent[] = {"clone3", "openat2"};

// Any of these in an open's flags writes or creates a file.
constexpr int kWritingOpenFlags[] = {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND};

using Filter = std::unique_ptr<void, decltype(&seccomp_release)>;

void check(int result, const std::string& what)
{
    if (result < 0)
        throw std::runtime_error("the converter's worker could not be shut in (" + what + ": " +
                                 std::strerror(-result) + ")");
}

// The call's number, or nothing when this build of libseccomp does not know it.
std::optional<int> syscallNumber(const char* name)
{
    const int number = seccomp_syscall_resolve_name(name);
    return number == __NR_SCMP_ERROR ? std::nullopt : std::optional<int>(number);
}

void refuse(scmp_filter_ctx filter, const char* name, std::uint32_t action, const scmp_arg_cmp* condition = nullptr)
{
    if (const std::optional<int> number = syscallNumber(name))
        check(seccomp_rule_add_array(filter, action, *number, condition ? 1 : 0, condition), name);
}

void refuseWritingOpens(scmp_filter_ctx filter)
{
    for (const int flag : kWritingOpenFlags) {
        const auto mask = static_cast<scmp_datum_t>(flag);
        const scmp_arg_cmp inOpen = SCMP_A1(SCMP_CMP_MASKED_EQ, mask, mask);
        const scmp_arg_cmp inOpenat = SCMP_A2(SCMP_CMP_MASKED_EQ, mask, mask);
        refuse(filter, "open", SCMP_ACT_ERRNO(EPERM), &inOpen);
        refuse(filter, "openat", SCMP_ACT_ERRNO(EPERM), &inOpenat);
    }
}

// Signals go to the worker itself alone: not to its parent, its process group (0) or every
// process it may signal (-1).
void refuseSignalsToOthers(scmp_filter_ctx filter)
{
    const auto self = static_cast<scmp_datum_t>(::getpid());
    const scmp_arg_cmp another = SCMP_A0(SCMP_CMP_NE, self);
    for (const char* name : {"kill", "tgkill", "rt_sigqueueinfo", "rt_tgsigqueueinfo"})
        refuse(filter, name, SCMP_ACT_ERRNO(EPERM), &another);
}

Filter buildFilter()
{
    Filter filter(seccomp_init(SCMP_ACT_ALLOW), &seccomp_release);
    if (!filter)
        throw std::runtime_error("the converter's worker could not be shut in (no filter)");
    // Every thread, those the library started before too. A call made for another ABI (the
    // 32-bit one on x86-64) ends the worker: libseccomp's default.
    check(seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1), "all threads");
    for (const char* name : kRefused)
        refuse(filter.get(), name, SCMP_ACT_ERRNO(EPERM));
    for (const char* name : kAbsent)
        refuse(filter.get(), name, SCMP_ACT_ERRNO(ENOSYS));
    // Threads, which share the process, only.
    const scmp_arg_cmp process = SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0);
    refuse(filter.get(), "clone", SCMP_ACT_ERRNO(EPERM), &process);
    refuseWritingOpens(filter.get());
    refuseSignalsToOthers(filter.get());
    // Typing into the terminal the error output may be.
    for (const unsigned long request : {TIOCSTI, TIOCLINUX}) {
        const scmp_arg_cmp typing = SCMP_A1(SCMP_CMP_MASKED_EQ, 0xffffffffU, request);
        refuse(filter.get(), "ioctl", SCMP_ACT_ERRNO(EPERM), &typing);
    }
    // Living on once the parent is gone.
    const scmp_arg_cmp deathSignal = SCMP_A0(SCMP_CMP_EQ, PR_SET_PDEATHSIG);
    refuse(filter.get(), "prctl", SCMP_ACT_ERRNO(EPERM), &deathSignal);
    return filter;
}

} // namespace

void containWorker()
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        check(-errno, "no new privileges");
    const Filter filter = buildFilter();
    check(seccomp_load(filter.get()), "filter");
}
