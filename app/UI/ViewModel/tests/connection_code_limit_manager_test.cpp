// The code-entry lock over the settings store, on a clock the test moves by hand.
#include "Model/UseCase/connection_code_limit_usecase.h"
#include "UI/ViewModel/connection_code_limit_manager.h"
#include "testing/fake_persistence_service.h"
#include "testing/manual_clock.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Each restart builds a new use case, notifier and manager over the same FakeSettings and
// ManualClock. locks records the minutes of every lock started, and unlocks counts the ends.
class ConnectionCodeLimitTest : public ::testing::Test {
protected:
    // A new run of the application: a fresh notifier and manager over the same stored values.
    void restart()
    {
        // The old manager is disposed and dropped before the new one reads the stored values.
        if (manager)
            waitForTask(manager->dispose());
        manager.reset();
        auto useCase = std::make_shared<ConnectionCodeLimitUsecase>(std::make_unique<FakePersistenceService>(settings),
                                                                    Logger("test"));
        notifier = std::make_shared<ConnectionCodeLimitNotifier>(useCase);
        // Besides the two callbacks, the manager gets the shared clock, so its lock timers fire
        // only when the test advances it.
        manager = std::make_unique<ConnectionCodeLimitManager>(
            notifier, [this](int minutes) { locks.push_back(minutes); }, [this] { ++unlocks; }, clock);
        // initCheck reads the stored count and lock end. It may start a lock again or clear the
        // stored end.
        waitForTask(manager->initCheck());
    }

    void wrongCodes(int n)
    {
        // Each wrong code is awaited before the next, so the count rises one at a time.
        for (int i = 0; i < n; ++i)
            waitForTask(manager->countConnectionCodeError());
    }

    // Returns an invalid QVariant when the key was never written.
    QVariant stored(const char* key) const { return settings->values.value(key); }

    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ConnectionCodeLimitNotifier> notifier;
    std::unique_ptr<ConnectionCodeLimitManager> manager;
    std::vector<int> locks;
    int unlocks = 0;
};

// lockMinutes reacts only to exact counts: 10 gives 1 minute, 20 gives 5, and 30, 40 and 50 give
// 10. Counts in between, such as 25 or 55, give no lock.
TEST_F(ConnectionCodeLimitTest, TheScheduleLocksAtTenTwentyAndEveryTenFromThirty)
{
    const struct {
        int count;
        std::optional<int> minutes;
    } cases[] = {{1, {}},  {9, {}},  {10, 1},  {11, {}}, {19, {}}, {20, 5},
                 {25, {}}, {29, {}}, {30, 10}, {40, 10}, {50, 10}, {55, {}}};
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionCodeLimitManager::lockMinutes(c.count), c.minutes) << c.count;
}

TEST_F(ConnectionCodeLimitTest, TheTenthWrongCodeLocksForAMinuteAndTheCountStays)
{
    restart();
    wrongCodes(9);
    EXPECT_TRUE(locks.empty());
    wrongCodes(1);
    EXPECT_EQ(locks, std::vector<int>{1});
    // The count is kept at 10 after the lock starts.
    EXPECT_EQ(stored("ConnectionCodeAttemptCount"), QVariant(10u));
    // The stored end is one minute after the clock's start, written with milliseconds.
    EXPECT_EQ(stored("ConnectionCodeErrorLockUntil"), QVariant("2026-12-14 10:01:00.000"));
    clock->advance(59s);
    EXPECT_EQ(unlocks, 0);
    // At exactly 60 seconds the unlock fires and the stored end becomes an empty string.
    clock->advance(1s);
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(stored("ConnectionCodeErrorLockUntil"), QVariant(""));
    // Unlocking keeps the count, so nine more wrong codes bring it to 20, which locks for 5
    // minutes.
    EXPECT_EQ(manager->attemptCount(), 10);

    wrongCodes(9);
    EXPECT_EQ(locks.size(), 1u);
    wrongCodes(1);
    EXPECT_EQ(locks, (std::vector<int>{1, 5}));
}

TEST_F(ConnectionCodeLimitTest, ALockSurvivesARestartWithItsFullLengthAndEndsAtTheStoredTime)
{
    restart();
    // The 20th code locks for 5 minutes, with the stored end 5 minutes after the start.
    wrongCodes(20);
    clock->advance(2min);
    restart();
    // After the restart the lock is reported again with its full 5 minutes, yet its unlock comes
    // at the stored end: 2 minutes already passed, plus 3 more.
    EXPECT_EQ(locks, (std::vector<int>{1, 5, 5}));
    clock->advance(2min + 59s);
    EXPECT_EQ(unlocks, 0);
    clock->advance(1s);
    EXPECT_EQ(unlocks, 1);
}

TEST_F(ConnectionCodeLimitTest, AnEndedOrStrayStoredLockIsNoLock)
{
    // The stored end lies one minute before the clock's start, so the lock has already ended.
    settings->values["ConnectionCodeAttemptCount"] = 10u;
    settings->values["ConnectionCodeErrorLockUntil"] = QStringLiteral("2026-12-14 09:59:00.000");
    restart();
    EXPECT_TRUE(locks.empty());
    // The ended lock is cleared from the store, while the count of 10 is kept.
    EXPECT_EQ(stored("ConnectionCodeErrorLockUntil"), QVariant(""));
    EXPECT_EQ(manager->attemptCount(), 10);

    // A successful connection during a lock, then a restart before its end: no lock, and the
    // stored end is left as it is.
    settings->values["ConnectionCodeAttemptCount"] = 0u;
    settings->values["ConnectionCodeErrorLockUntil"] = QStringLiteral("2026-12-14 10:04:00.000");
    restart();
    EXPECT_TRUE(locks.empty());
    EXPECT_EQ(stored("ConnectionCodeErrorLockUntil"), QVariant("2026-12-14 10:04:00.000"));

    settings->values["ConnectionCodeAttemptCount"] = 10u;
    // An end that cannot be parsed starts no lock.
    settings->values["ConnectionCodeErrorLockUntil"] = QStringLiteral("next tuesday");
    restart();
    EXPECT_TRUE(locks.empty());
}

TEST_F(ConnectionCodeLimitTest, ASuccessfulConnectionResetsTheCountButTheRunningLockRunsOn)
{
    restart();
    wrongCodes(10);
    // The reset sets the count to 0 and stores it, but the running one-minute lock still ends on
    // time.
    waitForTask(manager->resetConnectionCodeError());
    EXPECT_EQ(manager->attemptCount(), 0);
    EXPECT_EQ(stored("ConnectionCodeAttemptCount"), QVariant(0u));
    EXPECT_TRUE(manager->isLocked());
    clock->advance(1min);
    EXPECT_EQ(unlocks, 1);
}

TEST_F(ConnectionCodeLimitTest, NothingStoredMeansNoCountAndNoLock)
{
    // Every write fails. The count is still kept in memory, so the tenth wrong code reaches the
    // one-minute step.
    settings->failWrites = true;
    restart();
    EXPECT_EQ(manager->attemptCount(), 0);
    wrongCodes(10);
    EXPECT_EQ(locks, std::vector<int>{1}) << "a lock that could not be stored still runs";
}

TEST(ConnectionCodeLockUntilText, WrittenAndReadForms)
{
    // The text form is year-month-day, then hours, minutes and seconds with three digits of
    // milliseconds. Parsing drops fraction digits past the third, accepts the T form without a
    // fraction, and returns nullopt for a month of 13 or an empty string.
    const QDateTime t(QDate(2026, 12, 13), QTime(17, 5, 32, 120));
    EXPECT_EQ(ConnectionCodeLimitUsecase::formatLockUntil(t), "2026-12-13 17:05:32.120");
    EXPECT_EQ(ConnectionCodeLimitUsecase::parseLockUntil("2026-12-13 17:05:32.120"), t);
    EXPECT_EQ(ConnectionCodeLimitUsecase::parseLockUntil("2026-12-13 17:05:32.120456"), t);
    EXPECT_EQ(ConnectionCodeLimitUsecase::parseLockUntil("2026-12-13T17:05:32"), t.addMSecs(-120));
    EXPECT_EQ(ConnectionCodeLimitUsecase::parseLockUntil("2026-13-13 17:05:32.120"), std::nullopt);
    EXPECT_EQ(ConnectionCodeLimitUsecase::parseLockUntil(""), std::nullopt);
}

} // namespace
