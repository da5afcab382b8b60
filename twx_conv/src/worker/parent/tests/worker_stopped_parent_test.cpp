// With its parent stopped, and the parent's watch with it, a worker growing memory between files
// stays within the bound the kernel holds: refused, it holds what it has, or dies of an allocation
// another of its threads is refused.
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

// Whether `pid` catches SIGUSR1 (its status's mask of caught signals).
bool catchesTheTestsSignal(pid_t pid)
{
    return (std::stoull("0" + statusValue(pid, "SigCgt"), nullptr, 16) & (1ULL << (SIGUSR1 - 1))) != 0;
}

TEST(WorkerStoppedParent, AWorkerGrowingMemoryStopsAtTheKernelsBound)
{
    if (underAddressSanitizer())
        GTEST_SKIP() << "the sanitizer's build sets the kernel no bound on a worker's memory";
    const auto most = std::chrono::milliseconds(60000 * workerSlowdown());
    // Twice the parent's watch; the kernel's bound (the data limit, and what the worker had
    // mapped before: its libraries) lies below.
    constexpr long long kBoundKiB = 2 * Twx2Limits::kWorkerResidentBytes / 1024;

    ToolFolder tool(TWX_CONV_TEST_WORKER);
    const QString file = tool.write(QStringLiteral("a.twx2"), testfiles::picturedPages(1));
    QProcessEnvironment misbehaving;
    misbehaving.insert(QStringLiteral("TWX_CONV_TEST_WORKER"), QStringLiteral("idle-memory"));
    const std::unique_ptr<QProcess> parent = tool.start({file}, QStringLiteral("-"), ::getuid(), misbehaving);
    const pid_t worker = awaitWorkerOf(*parent, most);
    ASSERT_GT(worker, 0);
    ::kill(static_cast<pid_t>(parent->processId()), SIGSTOP);
    // Shut in, and ready to misbehave.
    ASSERT_TRUE(lookUntil([&] { return catchesTheTestsSignal(worker); }, most));
    ::kill(worker, SIGUSR1);

    long long peakKiB = 0;
    const bool stopped = lookUntil(
        [&] {
            peakKiB = std::max(peakKiB, statusKiB(worker, "VmHWM"));
            return hasThreadNamed(worker, kMemoryRefused) || processEnded(worker) || peakKiB > kBoundKiB;
        },
        most);
    peakKiB = std::max(peakKiB, statusKiB(worker, "VmHWM"));
    EXPECT_TRUE(stopped);
    EXPECT_LE(peakKiB, kBoundKiB);
    // Past the watch's bound: nothing but the kernel held it.
    EXPECT_GT(peakKiB, static_cast<long long>(Twx2Limits::kWorkerResidentBytes / 1024));

    // Its worker dies with it.
    parent->kill();
    parent->waitForFinished();
}

} // namespace worker_stopped_parent_test
