#include "worker/parent/worker_cgroup_end.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <pthread.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kEnds[] = {SIGTERM, SIGINT, SIGHUP};
// How long the end waits for a killed worker's cgroup to empty: 1,000 tries, a millisecond apart.
constexpr int kEndTries = 1000;

// What the end reads: plain memory, set before the handlers and read from them.
struct Ending {
    char folder[PATH_MAX];
    char prefix[64];
    bool registered;
    bool installed[std::size(kEnds)];
    struct sigaction previous[std::size(kEnds)];
};
Ending ending{};
// Set as the end begins, for the makes on other threads; a flag a signal handler may set.
std::atomic<bool> endBegun{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The token and `ending` change under it; a forked child gets it unlocked, with no token and
// nothing of its parent's to remove.
std::mutex changing;
std::string token;

void forgetInChild()
{
    changing.unlock();
    token.clear();
    ending.prefix[0] = '\0';
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The SIGKILL of each task that `procs`, a cgroup.procs file, lists.
void killListed(int procs) noexcept
{
    char chunk[512];
    long pid = 0;
    for (ssize_t got; (got = ::read(procs, chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR);) {
        for (ssize_t at = 0; at < got; ++at) {
            if (chunk[at] >= '0' && chunk[at] <= '9') {
                pid = pid * 10 + (chunk[at] - '0');
            } else {
                if (pid > 0)
                    ::kill(static_cast<pid_t>(pid), SIGKILL);
                pid = 0;
            }
        }
    }
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

void endCgroup(int folder, const char* name) noexcept
{
    char procs[NAME_MAX + sizeof "/cgroup.procs"];
    const std::size_t length = std::strlen(name);
    if (length > NAME_MAX)
        return;
    std::memcpy(procs, name, length);
    std::memcpy(procs + length, "/cgroup.procs", sizeof "/cgroup.procs");
    if (const int listed = ::openat(folder, procs, O_RDONLY | O_CLOEXEC); listed >= 0) {
        killListed(listed);
        ::close(listed);
    }
    // Empty once the killed tasks have exited, before they are reaped.
    for (int tries = 0; tries < kEndTries; ++tries) {
        if (::unlinkat(folder, name, AT_REMOVEDIR) == 0 || errno != EBUSY)
            return;
        const timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

void onEnd(int signal)
{
    removeOwnWorkerCgroups();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(signal, &fallback, nullptr);
    // Blocked while this runs: it ends the process as the handler returns.
    ::raise(signal);
}

// At exit, or as the library goes: its handlers must not outlive its code.
void atEnd()
{
    removeOwnWorkerCgroups();
    for (std::size_t at = 0; at < std::size(kEnds); ++at) {
        struct sigaction current {};
        if (ending.installed[at] && ::sigaction(kEnds[at], nullptr, &current) == 0 && current.sa_handler == onEnd)
            ::sigaction(kEnds[at], &ending.previous[at], nullptr);
        ending.installed[at] = false;
    }
}

} // namespace

std::string ownWorkerCgroupPrefix()
{
    static std::once_flag forking;
    std::call_once(forking,
                   [] { ::pthread_atfork([] { changing.lock(); }, [] { changing.unlock(); }, forgetInChild); });
    const std::lock_guard lock(changing);
    if (token.empty()) {
        unsigned char random[8] = {};
        while (::getrandom(random, sizeof random, 0) < 0 && errno == EINTR) {
        }
        static constexpr char kHex[] = "0123456789abcdef";
        for (const unsigned char byte : random) {
            token += kHex[byte >> 4];
            token += kHex[byte & 15];
        }
    }
    return "zelvo-worker-" + std::to_string(::getpid()) + "-" + token + "-";
}

void removeOwnWorkerCgroupsAtEnd(const std::string& folder)
{
    const std::string prefix = ownWorkerCgroupPrefix();
    const std::lock_guard lock(changing);
    if (folder.size() >= sizeof ending.folder || prefix.size() >= sizeof ending.prefix)
        return;
    std::memcpy(ending.folder, folder.c_str(), folder.size() + 1);
    std::memcpy(ending.prefix, prefix.c_str(), prefix.size() + 1);
    if (ending.registered)
        return;
    ending.registered = true;
    std::atexit(atEnd);
    for (std::size_t at = 0; at < std::size(kEnds); ++at) {
        // A signal ignored stays so; one handled ends the process its own way, through exit.
        if (::sigaction(kEnds[at], nullptr, &ending.previous[at]) != 0 || ending.previous[at].sa_handler != SIG_DFL ||
            (ending.previous[at].sa_flags & SA_SIGINFO) != 0)
            continue;
        struct sigaction action {};
        action.sa_handler = onEnd;
        action.sa_flags = SA_RESTART;
        ::sigfillset(&action.sa_mask);
        ending.installed[at] = ::sigaction(kEnds[at], &action, nullptr) == 0;
    }
}

void removeOwnWorkerCgroups() noexcept
{
    // Said before the folder is listed: a make on another thread that looks after its mkdir and
    // finds it unsaid made its folder before the listing, which takes it.
    endBegun = true;
    if (ending.prefix[0] == '\0')
        return;
    const int folder = ::open(ending.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    // Read as the kernel gives them: readdir may allocate.
    alignas(dirent64) char entries[4096];
    for (long got; (got = ::syscall(SYS_getdents64, folder, entries, sizeof entries)) > 0;) {
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            if (entry->d_type == DT_DIR && startsWith(entry->d_name, ending.prefix))
                endCgroup(folder, entry->d_name);
        }
    }
    ::close(folder);
}

bool ownWorkerCgroupsEnding() noexcept
{
    return endBegun;
}
