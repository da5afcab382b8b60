// Loaded into the shipped worker with LD_PRELOAD by a test, to misbehave between two files as a
// hostile file's code would once the worker is shut in: right after the worker answers that it
// accepted its Nth file (TWX_CONV_IDLE_AFTER), while it waits for the next, a thread of its own
// grows its memory without end (TWX_CONV_IDLE_MISBEHAVIOUR=memory) or spins with SIGXCPU
// ignored and blocked (=cpu).
#include "worker/child/tests/idle_misbehaviours.h"
#include "worker/protocol/worker_frames.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool isAcceptedFrame(const void* bytes, size_t count)
{
    std::uint32_t kind = 0;
    if (count < 8)
        return false;
    std::memcpy(&kind, bytes, sizeof kind);
    return kind == static_cast<std::uint32_t>(WorkerFrameKind::accepted);
}

void misbehave()
{
    const std::string how = variable("TWX_CONV_IDLE_MISBEHAVIOUR");
    if (how == "memory")
        std::thread(allocateUntilStopped).detach();
    else if (how == "cpu")
        std::thread(spinDeafToTheCpuLimit).detach();
}

} // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count)
{
    static std::atomic<int> accepted{0};
    static const int after = std::atoi(variable("TWX_CONV_IDLE_AFTER").c_str());
    const ssize_t written = ::syscall(SYS_write, fd, bytes, count);
    if (isAcceptedFrame(bytes, count) && ++accepted == after)
        misbehave();
    return written;
}
