#include "worker/child/worker_landlock.h"

#include "common/owned_fd.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// The kernel's interface as far as the worker uses it: the installed header is older than the
// kernels the worker meets and lacks the scoping field.
struct RulesetAttributes {
    std::uint64_t handledAccessFs = 0;
    std::uint64_t handledAccessNet = 0; // ABI 4
    std::uint64_t scoped = 0;           // ABI 6
};

struct [[gnu::packed]] PathBeneath {
    std::uint64_t allowedAccess = 0;
    std::int32_t parentFd = -1;
};

constexpr std::uint32_t kCreateRulesetVersion = 1U << 0;
constexpr int kRulePathBeneath = 1;

constexpr std::uint64_t kReadFile = 1ULL << 2;
constexpr std::uint64_t kReadDir = 1ULL << 3;
// Execute to make block device (bits 0 to 12), then one right more from each of ABI 2, 3 and 5.
constexpr std::uint64_t kAccessFsAbi1 = (1ULL << 13) - 1;
constexpr std::uint64_t kRefer = 1ULL << 13;
constexpr std::uint64_t kTruncate = 1ULL << 14;
constexpr std::uint64_t kIoctlDev = 1ULL << 15;
constexpr std::uint64_t kBindAndConnectTcp = (1ULL << 0) | (1ULL << 1);
constexpr std::uint64_t kScopeAbstractSocketAndSignal = (1ULL << 0) | (1ULL << 1);

// Every right the ABI knows is handled, so whatever no rule grants is refused.
RulesetAttributes handledBy(int abi)
{
    RulesetAttributes attributes;
    attributes.handledAccessFs =
        kAccessFsAbi1 | (abi >= 2 ? kRefer : 0) | (abi >= 3 ? kTruncate : 0) | (abi >= 5 ? kIoctlDev : 0);
    attributes.handledAccessNet = abi >= 4 ? kBindAndConnectTcp : 0;
    attributes.scoped = abi >= kLandlockScopingAbi ? kScopeAbstractSocketAndSignal : 0;
    return attributes;
}

[[noreturn]] void fail(const std::string& what, int error)
{
    throw std::runtime_error("the converter's worker could not be shut in (landlock, " + what + ": " +
                             std::strerror(error) + ")");
}

void allowReading(int ruleset, const std::string& path)
{
    const OwnedFd beneath(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (beneath.get() < 0)
        return;
    struct stat status {};
    if (::fstat(beneath.get(), &status) != 0)
        fail(path, errno);
    // A file's rule may name file rights only.
    const PathBeneath rule{S_ISDIR(status.st_mode) ? kReadFile | kReadDir : kReadFile, beneath.get()};
    if (::syscall(SYS_landlock_add_rule, ruleset, kRulePathBeneath, &rule, 0) != 0)
        fail(path, errno);
}

bool restrictThisThread(int ruleset)
{
    // Each thread needs it for itself before Landlock takes it; the filter sets it for all later.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
}

// Landlock shuts in the calling thread alone, and the threads it starts after. The threads the
// library started before are each asked, by a signal, to shut themselves in; they answer here.
constexpr std::size_t kMostThreads = 1024;
std::atomic<int> askedRuleset{-1};
std::array<std::atomic<pid_t>, kMostThreads> answers{};
std::atomic<std::size_t> answerCount{0};
std::atomic<bool> aThreadFailed{false};

void answerRestrict(int)
{
    const int savedErrno = errno;
    if (!restrictThisThread(askedRuleset.load()))
        aThreadFailed = true;
    const std::size_t at = answerCount.fetch_add(1);
    if (at < kMostThreads)
        answers[at] = static_cast<pid_t>(::syscall(SYS_gettid));
    errno = savedErrno;
}

bool answered(pid_t thread)
{
    const std::size_t count = std::min(answerCount.load(), kMostThreads);
    for (std::size_t at = 0; at < count; ++at) {
        if (answers[at].load() == thread)
            return true;
    }
    return false;
}

bool alive(pid_t thread)
{
    struct stat status {};
    return ::stat(("/proc/self/task/" + std::to_string(thread)).c_str(), &status) == 0;
}

std::set<pid_t> threadsOfThisProcess()
{
    std::set<pid_t> threads;
    DIR* const tasks = ::opendir("/proc/self/task");
    if (!tasks)
        fail("the worker's threads", errno);
    while (const dirent* entry = ::readdir(tasks)) {
        if (const pid_t thread = std::atoi(entry->d_name); thread > 0)
            threads.insert(thread);
    }
    ::closedir(tasks);
    return threads;
}

// Asks every other thread to shut itself in, until a look at the threads finds none new (a
// thread started by one that answered is shut in with it).
void restrictOtherThreads(int ruleset)
{
    // Far past what answering takes on a loaded machine; a thread that blocks the signal never
    // answers, and the worker must not go on then.
    constexpr std::chrono::seconds kAnswerWithin{10};
    const int signal = SIGRTMIN;
    struct sigaction asking {};
    asking.sa_handler = answerRestrict;
    asking.sa_flags = SA_RESTART;
    sigemptyset(&asking.sa_mask);
    struct sigaction before {};
    if (::sigaction(signal, &asking, &before) != 0)
        fail("signal", errno);
    askedRuleset = ruleset;
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    std::set<pid_t> asked = {self};
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWithin;
    for (bool found = true; found;) {
        found = false;
        for (const pid_t thread : threadsOfThisProcess()) {
            if (!asked.insert(thread).second)
                continue;
            found = true;
            if (::syscall(SYS_tgkill, ::getpid(), thread, signal) != 0 && errno != ESRCH)
                fail("signal", errno);
        }
        for (const pid_t thread : asked) {
            while (thread != self && !answered(thread) && alive(thread)) {
                if (std::chrono::steady_clock::now() > deadline)
                    fail("thread " + std::to_string(thread) + " did not answer", ETIMEDOUT);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    ::sigaction(signal, &before, nullptr);
    if (aThreadFailed)
        fail("a thread", EPERM);
}

} // namespace

int landlockWorker(const std::vector<std::string>& readable)
{
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, kCreateRulesetVersion);
    if (abi < 1)
        return errno == EPERM ? kLandlockRefused : 0;
    const RulesetAttributes handled = handledBy(static_cast<int>(abi));
    const OwnedFd ruleset(static_cast<int>(::syscall(SYS_landlock_create_ruleset, &handled, sizeof handled, 0)));
    if (ruleset.get() < 0)
        fail("ruleset", errno);
    for (const std::string& path : readable)
        allowReading(ruleset.get(), path);
    restrictOtherThreads(ruleset.get());
    if (!restrictThisThread(ruleset.get()))
        fail("this thread", errno);
    return static_cast<int>(abi);
}
