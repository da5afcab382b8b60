// When the satisfaction survey falls due, over the stored flags and the connection count.
#include "Model/UseCase/satisfaction_survey_dialog_usecase.h"
#include "UI/ViewModel/google_analytics_manager.h"
#include "testing/fake_analytics.h"
#include "testing/fake_persistence_service.h"
#include "wait_for_task.h"

#include <gtest/gtest.h>

namespace {

// Each isDue call builds a fresh manager from the given connection count and consent, with a
// survey use case over the shared FakeSettings, so flags a test stores are what the next manager
// reads.
class SatisfactionSurveyTest : public ::testing::Test {
protected:
    bool isDue(int count, bool consent = true)
    {
        useCase->storedCount = count;
        appInitialize->consent = consent;
        GoogleAnalyticsManager manager([this] {
            GoogleAnalyticsManager::Dependencies d;
            d.googleAnalyticsUseCase = useCase;
            d.appInitializeUseCase = appInitialize;
            d.satisfactionSurveyDialogUsecase = std::make_shared<SatisfactionSurveyDialogUsecase>(
                std::make_unique<FakePersistenceService>(settings), Logger("test"));
            return d;
        });
        waitForTask(manager.initialize());
        return waitForTask(manager.isShowSatisfactionSurveyDialog());
    }

    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    std::shared_ptr<FakeAnalyticsUseCase> useCase = std::make_shared<FakeAnalyticsUseCase>();
    std::shared_ptr<FakeAppInitialize> appInitialize = std::make_shared<FakeAppInitialize>();
};

// Due at every multiple of ten such as 10, 20 and 20000, not at 9, 11 or 20001; a count of 0 is a
// multiple of ten and is still not due.
TEST_F(SatisfactionSurveyTest, DueAtEveryTenthConnectionButNeverAtNone)
{
    const struct {
        int count;
        bool due;
    } cases[] = {{0, false}, {9, false}, {10, true}, {11, false}, {20, true}, {20000, true}, {20001, false}};
    for (const auto& c : cases)
        EXPECT_EQ(isDue(c.count), c.due) << "count " << c.count;
}

TEST_F(SatisfactionSurveyTest, NotDueWithoutConsentOrOnceAnsweredOrTurnedOff)
{
    // Without consent even the tenth connection is not due.
    EXPECT_FALSE(isDue(10, false));
    settings->values["NotShowSatisfactionDialog"] = 0u;
    // A value of 2 in the answered flag does not count as answered.
    settings->values["SatisfactionAlreadyAnswered"] = 2u;
    EXPECT_TRUE(isDue(10)) << "only exactly 1 sets a flag";
    // The do-not-show flag set to 1 blocks the survey.
    settings->values["NotShowSatisfactionDialog"] = 1u;
    EXPECT_FALSE(isDue(10));
    settings->values["NotShowSatisfactionDialog"] = 0u;
    settings->values["SatisfactionAlreadyAnswered"] = 1u;
    EXPECT_FALSE(isDue(10));
}

TEST_F(SatisfactionSurveyTest, TheDialogsFlagsAreStoredAndTheScoreSent)
{
    // Writes the two flags through the real survey use case; they land in the settings as unsigned
    // 0 and 1, and the answered 1 then blocks the survey.
    SatisfactionSurveyDialogUsecase flags(std::make_unique<FakePersistenceService>(settings), Logger("test"));
    waitForTask(flags.saveNotShowSatisfactionSurveyDialogFlag(false));
    waitForTask(flags.saveAnsweredSatisfactionSurveyFlag());
    EXPECT_EQ(settings->values["NotShowSatisfactionDialog"], QVariant(0u));
    EXPECT_EQ(settings->values["SatisfactionAlreadyAnswered"], QVariant(1u));
    EXPECT_FALSE(isDue(10));

    // A manager with no survey use case still sends the score: one Satisfaction event with "2" is
    // recorded as soon as the call returns, without awaiting anything.
    useCase->enabled = true;
    GoogleAnalyticsManager manager([this] {
        GoogleAnalyticsManager::Dependencies d;
        d.googleAnalyticsUseCase = useCase;
        d.appInitializeUseCase = appInitialize;
        return d;
    });
    waitForTask(manager.initialize());
    manager.sendSatisfactionSurveyResult(2);
    ASSERT_EQ(useCase->named("Satisfaction").size(), 1);
    EXPECT_EQ(useCase->named("Satisfaction")[0].params, QStringList{"2"});
}

} // namespace
