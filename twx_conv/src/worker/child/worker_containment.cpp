#include "worker/child/worker_containment.h"

#include "common/log.h"
#include "worker/child/worker_landlock.h"
#include "worker/child/worker_path_calls.h"
#include "common/address_sanitizer.h"

#include <seccomp.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

// The calls the worker makes once shut in, whatever their arguments, as traces of the worker
// converting the bench's meetings and hostile classes and the worker tests (Release, Debug and
// AddressSanitizer builds) showed them. Every other call is refused.
constexpr const char* kAllowed[] = {
    // Reading what it holds: the protocol's input, the spool (pread), and their status. It opens
    // nothing by path once shut in (all it needs is loaded before), so neither open call is
    // allowed; the calls that look at a path without opening it are trapped (below).
    "read", "pread64", "lseek", "close", "fstat", "getdents64",
    // Writing to the descriptors it holds: the protocol's output and the error output. A file
    // it could write to it cannot open (below), and none grows (RLIMIT_FSIZE is 0).
    "write",
    // Memory: the allocator, the script engine's heaps and its compiled code. New mappings and
    // advice only with certain arguments (below).
    "brk", "munmap", "mremap", "mprotect",
    // Threads and their waits: the thread pool, the script engines, the event loop.
    "futex", "set_robust_list", "rseq", "gettid", "sched_yield", "exit", "exit_group", "rt_sigprocmask", "rt_sigaction",
    "rt_sigreturn", "restart_syscall", "poll", "eventfd2",
    // Time, and who it is.
    "clock_gettime", "clock_nanosleep", "getpid", "getppid", "getuid", "geteuid"};

// The sanitizer's runtime opens its own /proc entries only to read: any of these writes, creates
// or cuts a file (also through /proc/self/fd), or, O_PATH, opens without Landlock's look.
constexpr int kRefusedOpenFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_PATH;

// Landlock's list, a second wall behind the filter, which lets no open by path through but the
// sanitizer's: what the worker read once shut in before it loaded all ahead (libraries, Qt's
// plugins, locale and time zone data under /usr and /lib, which leads there; the loader's cache,
// the local time zone, its own /proc entries, the online CPUs, the overcommit mode), its assets.
const char* const kReadable[] = {"/usr",
                                 "/lib",
                                 "/lib64",
                                 "/etc/ld.so.cache",
                                 "/etc/localtime",
                                 "/proc/self",
                                 "/sys/devices/system/cpu",
                                 "/proc/sys/vm/overcommit_memory"};

// The AddressSanitizer build's runtime besides: each thread's signal stack and its own CPUs by
// its thread id, the terminal check of its reports, pipes to test whether memory can be read,
// and its own /proc entries opened by the older call.
constexpr const char* kAllowedUnderSanitizer[] = {"sigaltstack", "sched_getaffinity", "pipe2"};

using Filter = std::unique_ptr<void, decltype(&seccomp_release)>;

void check(int result, const std::string& what)
{
    if (result < 0)
        throw std::runtime_error("the converter's worker could not be shut in (" + what + ": " +
                                 std::strerror(-result) + ")");
}

void add(scmp_filter_ctx filter, std::uint32_t action, const char* name, std::vector<scmp_arg_cmp> conditions)
{
    const int number = seccomp_syscall_resolve_name(name);
    check(number == __NR_SCMP_ERROR ? -ENOENT : 0, name);
    check(seccomp_rule_add_array(filter, action, number, static_cast<unsigned>(conditions.size()), conditions.data()),
          name);
}

void allow(scmp_filter_ctx filter, const char* name, std::vector<scmp_arg_cmp> conditions = {})
{
    add(filter, SCMP_ACT_ALLOW, name, std::move(conditions));
}

// Calls that name a process act on the worker alone: by its pid, or by 0 where 0 means the
// caller (not for kill, where it means the process group, the parent's often).
void allowOnItself(scmp_filter_ctx filter)
{
    const auto self = static_cast<scmp_datum_t>(::getpid());
    // abort() signals its own thread; threads share the worker's pid as their group's.
    allow(filter, "tgkill", {SCMP_A0(SCMP_CMP_EQ, self)});
    allow(filter, "kill", {SCMP_A0(SCMP_CMP_EQ, self)});
    for (const scmp_datum_t pid : {scmp_datum_t(0), self}) {
        // std::thread::hardware_concurrency and the thread pool's size.
        allow(filter, "sched_getaffinity", {SCMP_A0(SCMP_CMP_EQ, pid)});
        // getrlimit: reading a limit only; its limits only go down, and only its parent moves them.
        allow(filter, "prlimit64", {SCMP_A0(SCMP_CMP_EQ, pid), SCMP_A2(SCMP_CMP_EQ, 0)});
    }
}

// The flags glibc's pthread_create gives clone: a thread of this process, and nothing else (no
// process, no namespace, no other parent, no tracing).
constexpr scmp_datum_t kThreadCloneFlags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SIGHAND | CLONE_THREAD |
                                           CLONE_SYSVSEM | CLONE_SETTLS | CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID;

void restrictCloneToThreads(scmp_filter_ctx filter)
{
    allow(filter, "clone", {SCMP_A0(SCMP_CMP_EQ, kThreadCloneFlags)});
}

// New mappings are private and anonymous, so RLIMIT_DATA counts every page the worker can write
// (it does not count shared ones), none is locked in memory or taken from huge pages set aside,
// and no file is mapped (the worker reads the spool). Where and how it is placed is free.
constexpr scmp_datum_t kFreeMappingFlags = MAP_FIXED | MAP_FIXED_NOREPLACE | MAP_NORESERVE | MAP_STACK;

void restrictMmapFlags(scmp_filter_ctx filter)
{
    allow(filter, "mmap", {SCMP_A3(SCMP_CMP_MASKED_EQ, ~kFreeMappingFlags, MAP_PRIVATE | MAP_ANONYMOUS)});
}

// The advice the worker's libraries give, as traced: pages given back (the allocators), wanted
// soon (the script engine's heap), on huge pages (glibc's, as its environment asks) or not, and
// left out of a core dump (the sanitizer's shadow). Not merged with other processes' pages, not
// poisoned, paged out or populated.
constexpr int kAdvice[] = {MADV_DONTNEED, MADV_WILLNEED, MADV_HUGEPAGE, MADV_NOHUGEPAGE, MADV_DONTDUMP};

void restrictMadvise(scmp_filter_ctx filter)
{
    for (const int advice : kAdvice)
        allow(filter, "madvise", {SCMP_A2(SCMP_CMP_EQ, static_cast<scmp_datum_t>(advice))});
}

// Qt names its threads; the test worker reports the signal it dies with.
void restrictPrctl(scmp_filter_ctx filter)
{
    for (const scmp_datum_t option : {scmp_datum_t(PR_SET_NAME), scmp_datum_t(PR_GET_PDEATHSIG)})
        allow(filter, "prctl", {SCMP_A0(SCMP_CMP_EQ, option)});
}

Filter buildFilter()
{
    // Refused calls look absent: a library falls back from a newer call to an older one on the
    // list (glibc's threads from clone3 to clone, whose flags the filter reads) or goes on
    // without it, and a hostile file's attempt fails where it stands.
    Filter filter(seccomp_init(SCMP_ACT_ERRNO(ENOSYS)), &seccomp_release);
    if (!filter)
        throw std::runtime_error("the converter's worker could not be shut in (no filter)");
    // Every thread, those the library started before too. A call made for another ABI (the
    // 32-bit one on x86-64) ends the worker.
    check(seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1), "all threads");
    check(seccomp_attr_set(filter.get(), SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS), "other ABIs");
    for (const char* name : kAllowed)
        allow(filter.get(), name);
    // Answered by the worker's own handler, which answers only on a descriptor.
    for (const char* name : kTrappedPathCalls)
        add(filter.get(), SCMP_ACT_TRAP, name, {});
    restrictCloneToThreads(filter.get());
    restrictMmapFlags(filter.get());
    restrictMadvise(filter.get());
    restrictPrctl(filter.get());
    allowOnItself(filter.get());
    if (underAddressSanitizer()) {
        for (const char* name : kAllowedUnderSanitizer)
            allow(filter.get(), name);
        allow(filter.get(), "ioctl", {SCMP_A1(SCMP_CMP_EQ, TCGETS)});
        allow(filter.get(), "open", {SCMP_A1(SCMP_CMP_MASKED_EQ, kRefusedOpenFlags, 0)});
    }
    return filter;
}

std::vector<std::string> readableFolders()
{
    std::vector<std::string> readable(std::begin(kReadable), std::end(kReadable));
    if (const char* assets = std::getenv("ZT_ASSET_DIR"))
        readable.emplace_back(assets);
    return readable;
}

} // namespace

void containWorker()
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        check(-errno, "no new privileges");
    // Before the filter, which refuses the Landlock calls.
    const int landlock = landlockWorker(readableFolders());
    if (landlock == kLandlockRefused)
        Log::warn("Landlock is refused to the converter's worker (EPERM): it is shut in by its system call filter "
                  "alone and may read any file its user can");
    else if (landlock == 0)
        Log::warn("The kernel has no Landlock: the converter's worker is shut in by its system call filter alone and "
                  "may read any file its user can");
    else if (landlock < kLandlockScopingAbi)
        Log::warn("The kernel's Landlock (ABI " + std::to_string(landlock) +
                  ") does not scope signals and abstract sockets: the converter's worker is kept from them by its "
                  "system call filter alone");
    const Filter filter = buildFilter();
    answerPathCalls();
    check(seccomp_load(filter.get()), "filter");
}
