// Loaded into the shipped worker with LD_PRELOAD by the containment test, which names its targets
// in the environment (TWX_CONV_PROBE_*). It starts a thread as the worker starts, as a library
// would, and when the worker writes its ready frame (it is shut in by then) runs the probes on
// that thread and on the writing one, reports each on the error output as
// "probe <thread> <row>=<errno>", then lets the frame through. With TWX_CONV_PROBE_NO_LANDLOCK
// it first makes the kernel's Landlock look absent to the worker.
#include "worker/child/tests/containment_probes.h"
#include "worker/protocol/worker_frames.h"

#include <seccomp.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// Read as the worker starts: once shut in, it may not ask.
int securebitsAtStart = -1;

ssize_t writeThrough(int fd, const void* bytes, size_t count)
{
    return ::syscall(SYS_write, fd, bytes, count);
}

void report(const char* thread, const std::vector<std::pair<std::string, int>>& results)
{
    std::string lines;
    for (const auto& [row, error] : results)
        lines += std::string("probe ") + thread + " " + row + "=" + std::to_string(error) + "\n";
    for (std::size_t at = 0; at < lines.size();) {
        const ssize_t written = writeThrough(STDERR_FILENO, lines.data() + at, lines.size() - at);
        if (written <= 0)
            return;
        at += static_cast<std::size_t>(written);
    }
}

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

int number(const char* name)
{
    const std::string value = variable(name);
    return value.empty() ? -1 : std::atoi(value.c_str());
}

ProbeTargets targetsFromEnvironment()
{
    ProbeTargets targets;
    targets.parent = ::getppid();
    targets.sibling = number("TWX_CONV_PROBE_SIBLING");
    targets.parentSecret = std::strtoull(variable("TWX_CONV_PROBE_SECRET_AT").c_str(), nullptr, 0);
    targets.parentDescriptor = number("TWX_CONV_PROBE_PARENT_FD");
    targets.spool = number("TWX_CONV_PROBE_SPOOL");
    targets.log = number("TWX_CONV_PROBE_LOG");
    targets.sysvSegment = number("TWX_CONV_PROBE_SYSV");
    targets.outside = variable("TWX_CONV_PROBE_OUTSIDE");
    targets.homeKey = variable("TWX_CONV_PROBE_HOME_KEY");
    targets.asset = variable("TWX_CONV_PROBE_ASSET");
    targets.zoneOffset = std::atol(variable("TWX_CONV_PROBE_ZONE_OFFSET").c_str());
    targets.formats = variable("TWX_CONV_PROBE_FORMATS");
    targets.securebits = securebitsAtStart;
    return targets;
}

// landlock_create_ruleset answers ENOSYS, as on a kernel without Landlock.
void hideLandlock()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter || seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(landlock_create_ruleset), 0) < 0 ||
        ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || seccomp_load(filter) < 0)
        std::_Exit(4);
    seccomp_release(filter);
}

// The thread started before the worker is shut in, waiting to probe.
class EarlyThread {
public:
    EarlyThread()
        : _thread([this] {
              std::unique_lock lock(_mutex);
              _changed.wait(lock, [this] { return _go; });
              report("early", runContainmentProbes(targetsFromEnvironment()));
              _done = true;
              _changed.notify_all();
          })
    {
        // Only the worker's own exit ends it.
        _thread.detach();
    }

    void probeAndWait()
    {
        std::unique_lock lock(_mutex);
        _go = true;
        _changed.notify_all();
        _changed.wait(lock, [this] { return _done; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _go = false;
    bool _done = false;
    std::thread _thread;
};

EarlyThread* early = nullptr;

[[gnu::constructor]] void startProbing()
{
    securebitsAtStart = ::prctl(PR_GET_SECUREBITS, 0, 0, 0, 0);
    if (!variable("TWX_CONV_PROBE_NO_LANDLOCK").empty())
        hideLandlock();
    early = new EarlyThread;
}

// Its kind and an empty payload's length, little-endian.
bool isReadyFrame(const void* bytes, size_t count)
{
    constexpr auto kind = static_cast<std::uint32_t>(WorkerFrameKind::ready);
    constexpr unsigned char kReady[8] = {kind & 0xff, (kind >> 8) & 0xff, (kind >> 16) & 0xff, kind >> 24, 0, 0, 0, 0};
    return count == sizeof kReady && std::memcmp(bytes, kReady, count) == 0;
}

} // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count)
{
    static std::once_flag probed;
    if (isReadyFrame(bytes, count)) {
        std::call_once(probed, [] {
            early->probeAndWait();
            report("main", runContainmentProbes(targetsFromEnvironment()));
        });
    }
    return writeThrough(fd, bytes, count);
}
