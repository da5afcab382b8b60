/*
 * Tests BackgroundTasks, which runs started coroutines under a name and counts those still
 * running. waitForAll ends only when every task is done, including tasks started while it waits. A
 * failing task's exception is logged as "<name> failed: <message>" without stopping the others.
 * Destroying the owner while tasks remain logs how many still run, and those tasks still run to
 * their end.
 */
#include "Utility/background_tasks.h"

#include "testing/log_capture.h"
#include "wait_for_task.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace std::chrono_literals;

QCoro::Task<> pause(std::chrono::milliseconds ms, std::vector<std::string>& done, std::string name)
{
    co_await QCoro::sleepFor(ms);
    done.push_back(std::move(name));
}

QCoro::Task<> failAfterPause()
{
    co_await QCoro::sleepFor(1ms);
    throw std::runtime_error("disk gone");
}

TEST(BackgroundTasks, WaitingCoversEveryTaskIncludingOnesStartedMeanwhile)
{
    BackgroundTasks tasks{Logger("tasks")};
    std::vector<std::string> done;
    tasks.start(pause(5ms, done, "first"), "first");
    // Starts another task 2 ms in, while waitForAll is already pending, to show that the wait also
    // covers late starters.
    auto starter = [&]() -> QCoro::Task<> {
        co_await QCoro::sleepFor(2ms);
        tasks.start(pause(10ms, done, "late"), "late");
    };
    tasks.start(starter(), "starter");
    // first and starter are counted; late has not been started yet.
    EXPECT_EQ(tasks.running(), 2);

    waitForTask(tasks.waitForAll());
    EXPECT_EQ(done, (std::vector<std::string>{"first", "late"}));
    EXPECT_EQ(tasks.running(), 0);
    // Nothing running: the wait completes at once.
    waitForTask(tasks.waitForAll());
}

TEST(BackgroundTasks, AFailureIsLoggedUnderTheTaskNameAndTheOthersRunOn)
{
    ErrorLogCapture errors;
    BackgroundTasks tasks{Logger("tasks")};
    std::vector<std::string> done;
    tasks.start(failAfterPause(), "Writing the presentation");
    tasks.start(pause(3ms, done, "other"), "other");
    waitForTask(tasks.waitForAll());
    EXPECT_EQ(errors.lines, (std::vector<std::string>{"Writing the presentation failed: disk gone"}));
    EXPECT_EQ(done, (std::vector<std::string>{"other"}));
}

TEST(BackgroundTasks, AnOwnerGoneEarlyIsReportedAndItsTaskEndsWithoutIt)
{
    ErrorLogCapture errors;
    std::vector<std::string> done;
    auto tasks = std::make_unique<BackgroundTasks>(Logger("tasks"));
    tasks->start(pause(3ms, done, "orphan"), "orphan");
    tasks.reset();
    EXPECT_EQ(errors.lines, (std::vector<std::string>{"1 background task(s) still running at disposal"}));

    // Without an owner nothing awaits the orphan, so the loop pumps events for up to 2000 ms until
    // its timer fires.
    QElapsedTimer timer;
    timer.start();
    while (done.empty() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(done, (std::vector<std::string>{"orphan"}));
}

} // namespace
