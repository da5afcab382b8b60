// Loaded into the shipped worker with LD_PRELOAD by a test, to misbehave between two files as a
// hostile file's code would once the worker is shut in: right after the worker answers that it
// accepted its Nth file (TWX_CONV_IDLE_AFTER), while it waits for the next, a thread of its own
// grows its memory without end (TWX_CONV_IDLE_MISBEHAVIOUR=memory) or spins with SIGXCPU
// ignored and blocked (=cpu).
#include "worker/protocol/worker_frames.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

[[noreturn]] void growWithoutEnd()
{
    std::vector<char*> held;
    while (true) {
        constexpr std::size_t kStep = 8 * 1024 * 1024;
        char* more = static_cast<char*>(std::malloc(kStep));
        if (more) {
            std::memset(more, 1, kStep);
            held.push_back(more);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

[[noreturn]] void spinDeafToTheCpuLimit()
{
    std::signal(SIGXCPU, SIG_IGN);
    sigset_t cpuLimit;
    sigemptyset(&cpuLimit);
    sigaddset(&cpuLimit, SIGXCPU);
    ::pthread_sigmask(SIG_BLOCK, &cpuLimit, nullptr);
    volatile unsigned long long spins = 0;
    while (true)
        spins = spins + 1;
}

void misbehave()
{
    const std::string how = variable("TWX_CONV_IDLE_MISBEHAVIOUR");
    if (how == "memory")
        std::thread(growWithoutEnd).detach();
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
