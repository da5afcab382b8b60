// With its parent stopped, and the parent's watch with it, a worker growing memory between files
// stays within the bound the kernel holds: refused, it holds what it has, or dies of an allocation
// another of its threads is refused. So does one that makes writable what it reserved.
#include "common/address_sanitizer.h"
#include "test_twx2_files.h"
#include "twx2/twx2_limits.h"
#include "worker/child/tests/idle_misbehaviours.h"
#include "worker/parent/tests/convert_tool_process.h"
#include "worker/parent/tests/proc_status.h"
#include "worker/parent/tests/wait_until_ended.h"
#include "worker/parent/worker_limits.h"

#include <gtest/gtest.h>

#include <csignal>

namespace worker_stopped_parent_test {

// The peak resident memory of the convert tool's first worker, the tool stopped, as the worker
// misbehaves between files (`misbehaviour`, an idle action of the test worker's) until it holds
// what it has refused, ends, or passes `boundKiB`; whether one of them came within the time.
struct Grown {
    bool stopped = false;
    long long peakKiB = 0;
};

Grown growWithTheParentStopped(const QString& misbehaviour, long long boundKiB)
{
    const auto most = std::chrono::milliseconds(60000 * workerSlowdown());
    Grown grown;
    ToolFolder tool(TWX_CONV_TEST_WORKER);
    const QString file = tool.write(QStringLiteral("a.twx2"), testfiles::picturedPages(1));
    QProcessEnvironment misbehaving;
    misbehaving.insert(QStringLiteral("TWX_CONV_TEST_WORKER"), misbehaviour);
    const std::unique_ptr<QProcess> parent = tool.start({file}, QStringLiteral("-"), ::getuid(), misbehaving);
    const pid_t worker = awaitWorkerOf(*parent, most);
    EXPECT_GT(worker, 0);
    ::kill(static_cast<pid_t>(parent->processId()), SIGSTOP);
    // Shut in, and ready to misbehave.
    if (worker > 0 && lookUntil([&] { return catchesSignal(worker, SIGUSR1); }, most)) {
        ::kill(worker, SIGUSR1);
        grown.stopped = lookUntil(
            [&] {
                grown.peakKiB = std::max(grown.peakKiB, statusKiB(worker, "VmHWM"));
                return hasThreadNamed(worker, kMemoryRefused) || processEnded(worker) || grown.peakKiB > boundKiB;
            },
            most);
        grown.peakKiB = std::max(grown.peakKiB, statusKiB(worker, "VmHWM"));
    }
    // Its worker dies with it.
    parent->kill();
    parent->waitForFinished();
    return grown;
}

TEST(WorkerStoppedParent, AWorkerGrowingMemoryStopsAtTheKernelsBound)
{
    if (underAddressSanitizer())
        GTEST_SKIP() << "the sanitizer's build sets the kernel no bound on a worker's memory";
    // Twice the parent's watch; the kernel's bound (the data limit, and what the worker had
    // mapped before: its libraries) lies below.
    constexpr long long kBoundKiB = 2 * Twx2Limits::kWorkerResidentBytes / 1024;
    const Grown grown = growWithTheParentStopped(QStringLiteral("idle-memory"), kBoundKiB);
    EXPECT_TRUE(grown.stopped);
    EXPECT_LE(grown.peakKiB, kBoundKiB);
    // Past the watch's bound: nothing but the kernel held it.
    EXPECT_GT(grown.peakKiB, static_cast<long long>(Twx2Limits::kWorkerResidentBytes / 1024));
}

// Memory reserved unwritable, then made writable, passes the data limit once the address space
// is full: the address space holds it.
TEST(WorkerStoppedParent, AWorkerWritingWhatItReservedStopsAtItsAddressSpace)
{
    if (underAddressSanitizer())
        GTEST_SKIP() << "the sanitizer's build sets the kernel no bound on a worker's memory";
    // The most a worker holds with its parent stopped, 1,024 MiB.
    constexpr long long kBoundKiB = 1024 * 1024;
    const Grown grown = growWithTheParentStopped(QStringLiteral("idle-reserved"), kBoundKiB);
    EXPECT_TRUE(grown.stopped);
    EXPECT_LE(grown.peakKiB, kBoundKiB);
    // Past the data limit: the address space held it.
    EXPECT_GT(grown.peakKiB, static_cast<long long>(kWorkerDataBytes / 1024));
}

} // namespace worker_stopped_parent_test
