// The worker program of the tests: the real worker, which misbehaves on the file named in
// TWX_CONV_TEST_WORKER ("<action>:<file name>", several joined by ","), as a hostile file could
// make it:
//   memory        allocates and touches memory until it is stopped
//   cpu           spins until it is stopped
//   sleep         sleeps until it is stopped
//   slow          takes 2 s more to read the file, each time it is given
//   crash         dies on a signal (SIGABRT, which the sanitizer build does not catch)
//   convert-crash dies on a signal when it converts a presentation that holds the file
//   convert-fail  fails the conversion of a presentation that holds the file
//   convert-hold  holds and touches kHeldPerFile for each file of a presentation it converts
//                 (no file named) for a second, then converts it
//   slow-start    takes 3 s more to start (no file named)
//   uncontainable is refused, from its start, the calls that shut a worker in (no file named)
// and, to show what CPU time the limits count:
//   spin          burns kSpin of CPU time, then reads the file
//   convert-spin  burns kSpin of CPU time when it converts a presentation that holds the file
//   allocate-late sleeps kQuiet, then allocates and touches memory until it is stopped
//   peak          as it reads the file, maps and touches kPassingPeak, lets it go, then answers
// On the descriptors and what the worker runs under:
//   flood         writes 1 MiB skip lists to the protocol without pause instead of its ready
//                 (no file named)
//   claim         writes a presentation's head claiming 500 MiB and 100 bytes of it instead
//                 of its ready, then sleeps (no file named)
//   stdout        writes to its standard output (printf and fd 1) as it reads the file
//   report        refuses the file with "pdeathsig=<signal> core=<soft>/<hard>", what it runs under
//   wrong-answer  answers the file with a ready before its real answer
//   start-wrong-answer  says a file was accepted before its ready (no file named)
//   convert-wrong-answer  answers a conversion of a presentation that holds the file with a full
//                 before its real answer
//   ignore-term   ignores SIGTERM (no file named)
//   crash-again   dies on a signal when it reads the file, if the parent had marked it as read
//                 when the worker started (a mark in the temporary folder; the worker can make no
//                 file itself)
//   convert-cpu   spins until it is stopped when it converts a presentation that holds the file
//   convert-nomem runs out of memory (std::bad_alloc) when it converts a presentation that holds
//                 the file
// and, on its error output and its threads:
//   error-output  cuts its error output to nothing (ftruncate), then writes to it a Qt message, a C
//                 library's, a raw write and a line of 5,000 bytes, as it reads the file
//   error-flood   writes lines to its error output without pause as it reads the file
//   main-exit     ends its main thread as it reads the file, once another thread has allocated
//                 and touched kHeldAfterMain; that thread then spins until it is stopped
// and, between files (no file named: the test sends SIGUSR1 when the worker is to misbehave, as
// it waits for its next file or its first):
//   idle-memory   a thread grows its memory until it is stopped or refused
//   idle-reserved a thread reserves memory it cannot write until refused, then writes it all
//   idle-cpu      a thread spins until it is stopped, SIGXCPU ignored and blocked
//   idle-threads  a thread starts threads until one is refused, and holds them
#include "common/address_sanitizer.h"
#include "twx_conv/exceptions.h"
#include "worker/parent/worker_limits.h"
#include "worker/child/tests/idle_misbehaviours.h"
#include "worker/child/worker_session.h"

#include <seccomp.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <pthread.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::size_t kHeldPerFile = (underAddressSanitizer() ? 320 : 192) * 1024 * 1024;

void holdForEach(const std::vector<std::string>& names)
{
    std::vector<std::unique_ptr<char[]>> held;
    for (std::size_t at = 0; at < names.size(); ++at) {
        held.push_back(std::make_unique<char[]>(kHeldPerFile));
        std::memset(held.back().get(), 1, kHeldPerFile);
    }
    // Held long enough for the parent's watch, every 10 ms, to see it on a loaded machine.
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Past the tests' resident bound (256 MiB, 768 under the sanitizer) whatever the worker holds
// beside it, and within its data limit.
const std::size_t kPassingPeak = (underAddressSanitizer() ? 1024 : 320) * 1024 * 1024;

// A mapping of its own, so that letting it go gives it back to the kernel at once: the worker's
// resident memory is back below the bound as it answers, its peak is not.
void passPeakAndLetGo()
{
    void* const block = ::mmap(nullptr, kPassingPeak, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    std::memset(block, 1, kPassingPeak);
    ::munmap(block, kPassingPeak);
}

const std::chrono::milliseconds kSpin{1000};
const std::chrono::milliseconds kQuiet{500};

std::chrono::nanoseconds threadCpuTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The actions that use CPU time, or none for a while; false for any other.
bool misbehaveInTime(const std::string& action)
{
    if (action == "spin" || action == "convert-spin") {
        const std::chrono::nanoseconds until = threadCpuTime() + kSpin;
        volatile unsigned long long spins = 0;
        while (threadCpuTime() < until)
            spins = spins + 1;
        return true;
    }
    if (action == "allocate-late") {
        std::this_thread::sleep_for(kQuiet);
        allocateUntilStopped();
    }
    return false;
}

void misbehave(const std::string& action)
{
    if (misbehaveInTime(action))
        return;
    if (action == "memory")
        allocateUntilStopped();
    if (action == "peak") {
        passPeakAndLetGo();
        return;
    }
    if (action == "cpu") {
        volatile unsigned long long spins = 0;
        while (true)
            spins = spins + 1;
    }
    if (action == "slow") {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return;
    }
    if (action == "sleep") {
        while (true)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (action == "crash" || action == "convert-crash")
        std::abort();
    if (action == "convert-fail")
        throw UnsupportedContentError("the test worker fails this conversion");
}

// The protocol's output as the worker starts, before it moves its standard output off it.
int protocolOutput = -1;

void writeAll(const QByteArray& bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t written = ::write(protocolOutput, bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
        if (written <= 0)
            std::_Exit(3);
        at += written;
    }
}

// Actions on the descriptors and what the worker runs under, before its ready.
void startOddly(const std::string& action)
{
    if (action == "flood") {
        const QByteArray frame = WorkerFrames::Accepted{{{"page", {std::string(1024 * 1024, 'x')}}}}.encode();
        while (true)
            writeAll(frame);
    }
    if (action == "claim") {
        writeAll(WorkerFrames::Presentation::head(500 * 1024 * 1024) + QByteArray(100, 'p'));
        while (true)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (action == "ignore-term")
        std::signal(SIGTERM, SIG_IGN);
    if (action == "start-wrong-answer")
        writeAll(WorkerFrames::Accepted{}.encode());
}

const std::size_t kHeldAfterMain = 128 * 1024 * 1024;

void writeErrors(const std::string& text)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

// Actions on the error output and the threads, as the worker reads a file.
void readWithOddThreads(const std::string& action)
{
    if (action == "error-output") {
        // Were its error output the application's log file, it would be gone.
        [[maybe_unused]] const int truncated = ::ftruncate(STDERR_FILENO, 0);
        qWarning("a Qt message");
        std::fprintf(stderr, "a C library's message\n");
        std::fflush(stderr);
        writeErrors("a raw write\n");
        writeErrors(std::string(5000, 'x') + '\n');
    }
    if (action == "error-flood") {
        std::string lines;
        while (lines.size() < 64 * 1024)
            lines += "the same line again, and again\n";
        while (true)
            writeErrors(lines);
    }
    if (action == "main-exit") {
        static std::atomic<bool> held{false};
        std::thread([] {
            const auto memory = std::make_unique<char[]>(kHeldAfterMain);
            std::memset(memory.get(), 1, kHeldAfterMain);
            held = true;
            volatile unsigned long long spins = 0;
            while (true)
                spins = spins + 1;
        }).detach();
        while (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The thread alone ends, not the process: the others run on.
        ::syscall(SYS_exit, 0);
    }
}

// The file the parent had marked as read when this worker started: once shut in, the worker
// learns nothing of a path outside what it may read.
bool markedRead(const std::string& name)
{
    return QFile::exists(QDir::temp().filePath(
        QStringLiteral("twx_conv_test_worker.%1.%2").arg(::getppid()).arg(QString::fromStdString(name))));
}

// Actions on the descriptors and what the worker runs under, as it reads a file.
void readOddly(const std::string& action, bool markedAtStart)
{
    if (action == "crash-again" && markedAtStart)
        std::abort();
    if (action == "stdout") {
        std::printf("a library's message\n");
        std::fflush(stdout);
        const char line[] = "another, straight to the descriptor\n";
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line, sizeof line - 1);
    }
    if (action == "wrong-answer")
        writeAll(WorkerFrames::Ready{}.encode());
    if (action == "report") {
        int deathSignal = 0;
        ::prctl(PR_GET_PDEATHSIG, &deathSignal);
        rlimit core{};
        ::getrlimit(RLIMIT_CORE, &core);
        throw Twx2Exception("pdeathsig=" + std::to_string(deathSignal) + " core=" + std::to_string(core.rlim_cur) +
                            "/" + std::to_string(core.rlim_max));
    }
    readWithOddThreads(action);
}

std::atomic<bool> signalled{false};

// Waits for the test's SIGUSR1 on a thread of its own, then misbehaves there.
void misbehaveWhenSignalled(const std::string& action)
{
    std::signal(SIGUSR1, [](int) { signalled = true; });
    std::thread([action] {
        while (!signalled)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (action == "idle-memory")
            growUntilRefused();
        if (action == "idle-reserved")
            writeWhatItReserved();
        if (action == "idle-threads")
            takeEveryThread();
        spinDeafToTheCpuLimit();
    }).detach();
}

// A filter that refuses the worker every further filter, as a kernel without seccomp would.
void refuseContainment()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter || seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(seccomp), 0) < 0 ||
        seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(prctl), 1, SCMP_A0(SCMP_CMP_EQ, PR_SET_SECCOMP)) < 0 ||
        ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || seccomp_load(filter) < 0)
        std::_Exit(4);
    seccomp_release(filter);
}

} // namespace

int main(int argc, char** argv)
{
    protocolOutput = ::dup(STDOUT_FILENO);
    // Each action with its file.
    std::vector<std::pair<std::string, std::string>> actions;
    for (const QByteArray& hook : qgetenv("TWX_CONV_TEST_WORKER").split(',')) {
        const qsizetype colon = hook.indexOf(':');
        if (colon < 0)
            actions.emplace_back(hook.toStdString(), std::string());
        else
            actions.emplace_back(hook.left(colon).toStdString(), hook.mid(colon + 1).toStdString());
    }
    const auto asked = [&actions](std::string_view name) {
        return std::any_of(actions.begin(), actions.end(), [name](const auto& hook) { return hook.first == name; });
    };
    if (asked("uncontainable"))
        refuseContainment();
    WorkerHooks hooks;
    hooks.beforeReady = [actions] {
        for (const auto& [action, file] : actions) {
            if (action == "slow-start")
                std::this_thread::sleep_for(std::chrono::seconds(3));
            startOddly(action);
            if (action.starts_with("idle-"))
                misbehaveWhenSignalled(action);
        }
    };
    std::set<std::string> marked;
    for (const auto& [action, file] : actions) {
        if (action == "crash-again" && markedRead(file))
            marked.insert(file);
    }
    hooks.beforeFile = [actions, marked](const std::string& name) {
        for (const auto& [action, file] : actions) {
            if (name == file && !action.starts_with("convert-"))
                misbehave(action);
            if (name == file)
                readOddly(action, marked.contains(name));
        }
    };
    hooks.beforeConvert = [actions](const std::vector<std::string>& names) {
        for (const auto& [action, file] : actions) {
            if (action == "convert-hold")
                holdForEach(names);
            if (action.starts_with("convert-") && std::find(names.begin(), names.end(), file) != names.end())
                misbehave(action);
            const bool holdsFile = std::find(names.begin(), names.end(), file) != names.end();
            if (action == "convert-cpu" && holdsFile)
                misbehave("cpu");
            if (action == "convert-nomem" && holdsFile)
                throw std::bad_alloc();
            if (action == "convert-wrong-answer" && holdsFile)
                writeAll(WorkerFrames::Full{"not a conversion's answer"}.encode());
        }
    };
    return runConverterWorker(argc, argv, std::move(hooks));
}
