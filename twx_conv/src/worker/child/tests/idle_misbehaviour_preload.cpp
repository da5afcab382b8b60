// Loaded into the shipped worker with LD_PRELOAD by a test, to misbehave between two files as a
// hostile file's code would once the worker is shut in: right after the worker answers that it
// accepted its Nth file (TWX_CONV_IDLE_AFTER), or says it is ready (0), while it waits for the
// next, a thread of its own grows its memory until refused (TWX_CONV_IDLE_MISBEHAVIOUR=memory),
// takes every thread it may (=threads) or spins with SIGXCPU ignored and blocked (=cpu).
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

bool isFrameOf(WorkerFrameKind of, const void* bytes, size_t count)
{
    std::uint32_t kind = 0;
    if (count < 8)
        return false;
    std::memcpy(&kind, bytes, sizeof kind);
    return kind == static_cast<std::uint32_t>(of);
}

void misbehave()
{
    const std::string how = variable("TWX_CONV_IDLE_MISBEHAVIOUR");
    if (how == "memory")
        std::thread(growUntilRefused).detach();
    else if (how == "threads")
        std::thread(takeEveryThread).detach();
    else if (how == "cpu")
        std::thread(spinDeafToTheCpuLimit).detach();
}

} // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count)
{
    static std::atomic<int> accepted{0};
    static const int after = std::atoi(variable("TWX_CONV_IDLE_AFTER").c_str());
    const ssize_t written = ::syscall(SYS_write, fd, bytes, count);
    if (after == 0 ? isFrameOf(WorkerFrameKind::ready, bytes, count)
                   : isFrameOf(WorkerFrameKind::accepted, bytes, count) && ++accepted == after)
        misbehave();
    return written;
}
