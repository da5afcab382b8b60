// The wait at the application's end for the endings handed to Retirement.
#include "common/tests/log_capture.h"
#include "presentation/retirement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(Retirement, ExitWaitWaitsForEndingsThatEnd)
{
    std::atomic<bool> ran = false;
    Retirement::finish([&ran] {
        std::this_thread::sleep_for(200ms);
        ran = true;
    });
    EXPECT_TRUE(Retirement::waitForAll());
    EXPECT_TRUE(ran);
}

// An ending stuck for good (here until the test lets it go) leaves the exit wait at its deadline,
// logged; the stuck one is counted until it ends.
TEST(Retirement, ExitWaitEndsAtItsDeadlineWhenAnEndingNeverEnds)
{
    LogCapture log;
    std::promise<void> letGo;
    Retirement::finish([stuck = letGo.get_future().share()] { stuck.wait(); });

    const auto start = std::chrono::steady_clock::now();
    auto waiting = std::async(std::launch::async, [] { return Retirement::waitForAll(); });
    const bool returned = waiting.wait_for(Retirement::kExitWait + 2s) == std::future_status::ready;
    const auto waited = std::chrono::steady_clock::now() - start;
    letGo.set_value();
    ASSERT_TRUE(returned) << "the wait outlasted its deadline";
    EXPECT_FALSE(waiting.get());
    EXPECT_GE(waited, Retirement::kExitWait);
    EXPECT_TRUE(log.contains("Twx2Convert.Warn", "left to the process's end"));

    EXPECT_TRUE(Retirement::waitForAll(5s)) << "the ending let go still counts as running";
}

} // namespace
