// One update check per opening of the version screen; leaving stops it and drops its answer.
#include "UI/ViewModel/version_info_view_manager.h"
#include "wait_for_task.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

namespace {

// Shared by every scripted use case a test makes, so counts add up across openings.
struct Calls {
    int checks = 0;
    int updates = 0;
    int disposes = 0;
};

// Answers the update check with a fixed result after a set delay, and counts each call.
class ScriptedOrlm : public OrlmUsecaseIF {
public:
    ScriptedOrlm(std::shared_ptr<Calls> calls, bool newer, std::chrono::milliseconds delay)
        : _calls(std::move(calls)), _newer(newer), _delay(delay)
    {
    }
    QCoro::Task<bool> isLatestVerAvailable(AppLocale) override
    {
        ++_calls->checks;
        co_await QCoro::sleepFor(_delay);
        co_return _newer;
    }
    QCoro::Task<> openUpdateApp() override
    {
        ++_calls->updates;
        co_return;
    }
    QCoro::Task<> dispose() override
    {
        ++_calls->disposes;
        co_return;
    }

private:
    std::shared_ptr<Calls> _calls;
    bool _newer;
    std::chrono::milliseconds _delay;
};

// Each screen gets a factory that makes a new scripted use case over the shared counters.
std::shared_ptr<VersionInfoViewManager> manager(std::shared_ptr<Calls> calls, bool newer,
                                                std::chrono::milliseconds delay = std::chrono::milliseconds(0))
{
    return std::make_shared<VersionInfoViewManager>(
        [=] { return std::make_unique<ScriptedOrlm>(calls, newer, delay); });
}

} // namespace

TEST(VersionInfoViewManager, EachOpeningChecksOnceAndOffersTheUpdate)
{
    auto calls = std::make_shared<Calls>();
    for (int opening = 1; opening <= 2; ++opening) {
        auto screen = manager(calls, true);
        screen->start(AppLocale(QStringLiteral("en")));
        // The second start on the same screen makes no further check.
        screen->start(AppLocale(QStringLiteral("en")));
        waitForTask(screen->waitForPending());
        EXPECT_TRUE(screen->isNewerVersion().state());
        EXPECT_EQ(calls->checks, opening);
        screen->openUpdateApp();
        screen->openUpdateApp();
        // Two update requests per opening over two openings, giving 4.
        waitForTask(screen->waitForPending());
    }
    EXPECT_EQ(calls->updates, 4);
}

TEST(VersionInfoViewManager, NoNewerVersionOffersNothing)
{
    auto calls = std::make_shared<Calls>();
    auto screen = manager(calls, false);
    screen->start(AppLocale(QStringLiteral("en")));
    waitForTask(screen->waitForPending());
    EXPECT_FALSE(screen->isNewerVersion().state());
}

TEST(VersionInfoViewManager, LeavingStopsTheCheckAndDropsItsAnswer)
{
    auto calls = std::make_shared<Calls>();
    // The 100 ms delay keeps the check running while dispose is called.
    auto screen = manager(calls, true, std::chrono::milliseconds(100));
    screen->start(AppLocale(QStringLiteral("en")));
    screen->dispose();
    waitForTask(screen->waitForPending());
    EXPECT_EQ(calls->disposes, 1);
    // The late answer is dropped, so no newer version is offered.
    EXPECT_FALSE(screen->isNewerVersion().state());
}
