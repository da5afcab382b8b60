// Killed workers the kernel had not let go of when their owner went: freed once the event loop
// hears of their end, or reaped and freed as the application goes, within a bounded wait.
#include "worker/parent/killed_workers.h"

#include "common/tests/log_capture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace killed_workers_test {
namespace {

using namespace std::chrono_literals;

// A process that runs until it is killed, standing in for a worker.
std::unique_ptr<QProcess> running()
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral("sleep"), {QStringLiteral("60")});
    EXPECT_TRUE(process->waitForStarted(10'000));
    return process;
}

bool gone(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

TEST(KilledWorkersTest, AWorkerIsFreedOnceTheEventLoopHearsOfItsEnd)
{
    // Those that tests before this one left are gone first: only this one is counted.
    ASSERT_TRUE(KilledWorkers::reapAll(10s));
    auto process = running();
    const qint64 pid = process->processId();
    const QPointer<QProcess> watched = process.get();
    process->kill();
    KilledWorkers::hold(std::move(process));
    EXPECT_EQ(KilledWorkers::held(), 1u);
    QElapsedTimer waited;
    waited.start();
    while (watched && waited.elapsed() < 10'000) {
        QEventLoop turn;
        QTimer::singleShot(5, &turn, &QEventLoop::quit);
        turn.exec();
    }
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(gone(pid));
    EXPECT_EQ(KilledWorkers::held(), 0u);
}

// The program may end before the event loop turns again: the application's end reaps them.
TEST(KilledWorkersTest, TheEndReapsAndFreesWorkersTheEventLoopNeverHeardOf)
{
    std::vector<qint64> pids;
    std::vector<QPointer<QProcess>> watched;
    for (int i = 0; i < 3; ++i) {
        auto process = running();
        pids.push_back(process->processId());
        watched.emplace_back(process.get());
        process->kill();
        KilledWorkers::hold(std::move(process));
    }
    EXPECT_TRUE(KilledWorkers::reapAll(10s));
    EXPECT_EQ(KilledWorkers::held(), 0u);
    for (std::size_t i = 0; i < pids.size(); ++i) {
        EXPECT_TRUE(watched[i].isNull()) << i;
        EXPECT_TRUE(gone(pids[i])) << i << " is left a zombie";
    }
}

// One the kernel holds past the wait (here: one never killed) does not hold the exit; it stays
// held and is named in the log.
TEST(KilledWorkersTest, TheEndWaitsNoLongerThanItsDeadline)
{
    LogCapture log;
    auto process = running();
    QProcess* const stuck = process.get();
    KilledWorkers::hold(std::move(process));
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(KilledWorkers::reapAll(100ms));
    EXPECT_LT(waited.elapsed(), 500);
    EXPECT_EQ(KilledWorkers::held(), 1u);
    EXPECT_TRUE(log.contains("Twx2Convert.Warn", R"("held":1)"));
    stuck->kill();
    EXPECT_TRUE(KilledWorkers::reapAll(10s));
    EXPECT_EQ(KilledWorkers::held(), 0u);
}

} // namespace
} // namespace killed_workers_test
