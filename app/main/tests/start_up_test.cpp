/*
 * Checks that `setUpServices` starts analytics before the receive use case and the options are
 * registered, then registers the rest. `StartingAnalytics` looks into the locator when
 * `initialize` is called and suspends for 5 ms, so `setUpServices` must await it before it
 * registers anything else. `TearDown` resets the shared locator so that no registration carries
 * over into the next test.
 */
#include "main/start_up.h"

#include "Model/DriverInterface/url_launcher_if.h"
#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "Model/UseCaseInterface/connection_history_usecase_if.h"
#include "Model/UseCaseInterface/get_twx2_usecase_if.h"
#include "Model/UseCaseInterface/satisfaction_survey_dialog_usecase_if.h"
#include "UI/State/connection_code_limit_state.h"
#include "Utility/service_locator.h"
#include "testing/fake_analytics.h"
#include "twx_conv/presentation_converter.h"
#include "wait_for_task.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Notes which services exist while analytics starts, and takes a turn of the event loop
// there as the real sender's start does.
struct StartingAnalytics : GoogleAnalyticsUseCaseInterface {
    bool initialized = false;
    // Both start true, so if `initialize` never ran, the test's `EXPECT_FALSE` checks fail.
    bool receiveRoadExisted = true;
    bool optionsExisted = true;
    bool enabled = false;

    QCoro::Task<> initialize() override
    {
        auto& locator = ServiceLocator::instance();
        receiveRoadExisted = locator.isRegistered<GetTwx2UseCaseIF>();
        optionsExisted = locator.isRegistered<AppOptionUseCaseIF>();
        co_await QCoro::sleepFor(5ms);
        initialized = true;
    }
    void sendLogEvent(QString, QStringList) override {}
    void sendScreenView(QString) override {}
    QCoro::Task<> terminateLogEvent() override { co_return; }
    void setAnalyticsCollectionEnabled(bool e) override { enabled = e; }
    QCoro::Task<quint32> getConnectionCount() override { co_return 0u; }
    QCoro::Task<quint32> incrementConnectionCount() override { co_return 1u; }
};

class StartUpTest : public ::testing::Test {
protected:
    // The locator is a process-wide singleton, so each test must clear it.
    void TearDown() override { ServiceLocator::instance().reset(); }
};

TEST_F(StartUpTest, AnalyticsIsReadyBeforeTheReceiveRoadAndTheOptionsAreRegistered)
{
    auto analytics = std::make_shared<StartingAnalytics>();
    ServiceFactories factories;
    factories.analytics = [analytics] {
        GoogleAnalyticsManager::Dependencies d;
        d.googleAnalyticsUseCase = analytics;
        d.appInitializeUseCase = std::make_shared<FakeAppInitialize>();
        return d;
    };
    // Returns an empty pointer; nothing in this test looks at the converter.
    factories.converter = [] { return std::unique_ptr<PresentationConverter>(); };

    waitForTask(setUpServices(std::move(factories)));

    EXPECT_TRUE(analytics->initialized);
    EXPECT_FALSE(analytics->receiveRoadExisted);
    EXPECT_FALSE(analytics->optionsExisted);
    auto& locator = ServiceLocator::instance();
    ASSERT_TRUE(locator.isRegistered<GoogleAnalyticsManager>());
    // True because `FakeAppInitialize::consent` defaults to true; collection is then switched on,
    // as the next check shows.
    EXPECT_TRUE(locator.get<GoogleAnalyticsManager>()->isAgreedUsageSurvey());
    EXPECT_TRUE(analytics->enabled);
    EXPECT_TRUE(locator.isRegistered<GetTwx2UseCaseIF>());
    EXPECT_TRUE(locator.isRegistered<AppOptionUseCaseIF>());
    EXPECT_TRUE(locator.isRegistered<ConnectionCodeLimitNotifier>()) << "the lock is kept over the settings store";
    EXPECT_TRUE(locator.isRegistered<ConnectionHistoryUseCaseProvider>());
    EXPECT_TRUE(locator.isRegistered<SatisfactionSurveyDialogUsecaseFactory>());
    EXPECT_TRUE(locator.isRegistered<UrlLauncherIF>()) << "the legal-document links open through it";
}

} // namespace
