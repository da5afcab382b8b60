// The survey's due rule over the two stored flags and a connection count read on demand.
#include "Model/UseCase/satisfaction_survey_dialog_usecase.h"
#include "testing/fake_persistence_service.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace {

// isDue builds a new usecase over the shared settings on each call. It hands the usecase a count
// callback, and countReads records how often the usecase awaited that callback.
class SatisfactionSurveyDueTest : public ::testing::Test {
protected:
    bool isDue(quint32 count)
    {
        SatisfactionSurveyDialogUsecase flags(std::make_unique<FakePersistenceService>(settings), Logger("test"));
        return waitForTask(flags.isSurveyDue([this, count]() -> QCoro::Task<quint32> {
            ++countReads;
            co_return count;
        }));
    }

    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    int countReads = 0;
};

TEST_F(SatisfactionSurveyDueTest, EveryTenthConnectionWhileNoFlagIsSet)
{
    const struct {
        quint32 count;
        bool due;
    } cases[] = {{0, false}, {9, false}, {10, true}, {11, false}, {20000, true}, {20001, false}};
    for (const auto& c : cases)
        EXPECT_EQ(isDue(c.count), c.due) << "count " << c.count;
}

TEST_F(SatisfactionSurveyDueTest, ASetFlagDecidesWithoutReadingTheCount)
{
    for (const char* flag : {"SatisfactionAlreadyAnswered", "NotShowSatisfactionDialog"}) {
        SCOPED_TRACE(flag);
        settings->values.clear();
        // Either flag set to 1 makes the survey not due even at count 10. countReads staying 0
        // shows the count callback was never awaited.
        settings->values[flag] = 1u;
        countReads = 0;
        EXPECT_FALSE(isDue(10));
        EXPECT_EQ(countReads, 0);
    }
}

} // namespace
