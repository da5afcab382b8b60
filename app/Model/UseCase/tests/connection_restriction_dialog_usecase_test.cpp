/*
 * Tests how the use case reads and stores the flag that hides the connection restriction dialog.
 * It uses a fake settings map shared through a Fixture, so several use case instances see the same
 * values. Only a stored unsigned 1 hides the dialog, and an instance keeps a true it has read.
 * Failed writes of the fake store are logged and swallowed, while other exceptions reach the
 * caller.
 */
#include "Model/UseCase/connection_restriction_dialog_usecase.h"
#include "testing/fake_persistence_service.h"
#include "testing/log_capture.h"
#include "wait_for_task.h"

#include <QCoroTask>
#include <gtest/gtest.h>

#include <optional>

namespace connection_restriction_dialog_usecase_test {

const QString kKey = "NotShowConnectionRestrictionDialog";

struct Fixture {
    // This map is shared by every use case the fixture makes, so one instance's save is what the
    // next one reads.
    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();

    std::unique_ptr<ConnectionRestrictionDialogUsecase> makeUsecase() const
    {
        return std::make_unique<ConnectionRestrictionDialogUsecase>(std::make_unique<FakePersistenceService>(settings),
                                                                    Logger("test"));
    }
    bool flag(ConnectionRestrictionDialogUsecase& usecase) const
    {
        return waitForTask(usecase.getNotShowConnectionRestrictionDialogFlag());
    }
};

TEST(ConnectionRestrictionDialogUsecaseTest, OnlyAStoredOneTurnsTheWarningOff)
{
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        bool turnedOff;
        bool logged;
    };
    // A missing key and a text value each log an error, while 0 and 2 are read without logging.
    // Only 1 turns the dialog off.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, false, true},
        {"zero", QVariant(0u), false, false},
        {"one", QVariant(1u), true, false},
        {"two", QVariant(2u), false, false},
        {"text", QVariant(QString("1")), false, true},
    };
    for (const auto& c : cases) {
        Fixture f;
        // The missing case leaves the key absent rather than storing an empty value.
        if (c.stored)
            f.settings->values[kKey] = *c.stored;
        ErrorLogCapture log;
        auto usecase = f.makeUsecase();
        EXPECT_EQ(f.flag(*usecase), c.turnedOff) << c.name;
        EXPECT_EQ(!log.lines.empty(), c.logged) << c.name;
    }
}

TEST(ConnectionRestrictionDialogUsecaseTest, ReadsAgainUntilTurnedOffThenKeepsIt)
{
    Fixture f;
    f.settings->values[kKey] = 0u;
    auto usecase = f.makeUsecase();
    // While the flag reads false, each call reads the store again, which is why the same instance
    // sees the change to 1.
    EXPECT_FALSE(f.flag(*usecase));

    f.settings->values[kKey] = 1u;
    EXPECT_TRUE(f.flag(*usecase));

    // A later change is not noticed by this instance, but a new one reads it.
    f.settings->values[kKey] = 0u;
    EXPECT_TRUE(f.flag(*usecase));
    EXPECT_FALSE(f.flag(*f.makeUsecase()));
}

TEST(ConnectionRestrictionDialogUsecaseTest, SavesOneOrZeroAndSurvivesAFailedWrite)
{
    Fixture f;
    waitForTask(f.makeUsecase()->saveNotShowConnectionRestrictionDialogFlag(true));
    EXPECT_EQ(f.settings->values.value(kKey), QVariant(1u));
    EXPECT_TRUE(f.flag(*f.makeUsecase()));

    waitForTask(f.makeUsecase()->saveNotShowConnectionRestrictionDialogFlag(false));
    EXPECT_EQ(f.settings->values.value(kKey), QVariant(0u));

    f.settings->failWrites = true;
    ErrorLogCapture log;
    // failWrites makes the fake store refuse the write. The save logs one error and returns
    // normally, and the stored 0 stays.
    EXPECT_NO_THROW(waitForTask(f.makeUsecase()->saveNotShowConnectionRestrictionDialogFlag(true)));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(f.settings->values.value(kKey), QVariant(0u));
}

// A store that fails with something other than its own exceptions.
struct BrokenStore : PersistenceServiceIF {
    // These bodies have no co_await or co_return, so they are plain functions that throw when
    // called, before any task exists.
    QCoro::Task<quint32> loadIntDataLocal(QString) override { throw std::logic_error("broken"); }
    QCoro::Task<QString> loadStrDataLocal(QString) override { throw std::logic_error("broken"); }
    QCoro::Task<> saveIntDataLocal(QString, qint64) override { throw std::logic_error("broken"); }
    QCoro::Task<> saveStrDataLocal(QString, QString) override { throw std::logic_error("broken"); }
};

TEST(ConnectionRestrictionDialogUsecaseTest, OtherFailuresReachTheCaller)
{
    ConnectionRestrictionDialogUsecase usecase(std::make_unique<BrokenStore>(), Logger("test"));
    // Both the read and the save let std::logic_error through, unlike the store's own failures,
    // which are logged.
    EXPECT_THROW(waitForTask(usecase.getNotShowConnectionRestrictionDialogFlag()), std::logic_error);
    EXPECT_THROW(waitForTask(usecase.saveNotShowConnectionRestrictionDialogFlag(true)), std::logic_error);
}

} // namespace connection_restriction_dialog_usecase_test
