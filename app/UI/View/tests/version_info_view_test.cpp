// The version screen going while its update check runs: the check is stopped, its answer
// reaches nothing, and the manager goes once its own work has ended.
#include "UI/View/version_info_view.h"
#include "Utility/async_event.h"
#include "testing/widget_test_support.h"
#include "wait_for_task.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The application manager's check answers once it is let go.
struct HeldCheck : OrlmUsecaseIF {
    // Shared with the test so it can release the held answer after the screen has gone.
    std::shared_ptr<AsyncEvent> answered;
    std::shared_ptr<int> disposes;
    // Waits until the test sets answered, keeping the check in flight while the screen goes.
    QCoro::Task<bool> isLatestVerAvailable(AppLocale) override
    {
        co_await answered->wait();
        co_return true;
    }
    QCoro::Task<> openUpdateApp() override { co_return; }
    QCoro::Task<> dispose() override
    {
        ++*disposes;
        co_return;
    }
};

} // namespace

TEST(VersionInfoView, GoingDuringTheCheckStopsItAndLeavesNothingBehind)
{
    // Runs the scenario twice: leaving by the back button before the window is destroyed, and
    // destroying the window directly.
    for (const bool byBackButton : {true, false}) {
        auto answered = std::make_shared<AsyncEvent>();
        auto disposes = std::make_shared<int>(0);
        int checks = 0;
        // The factory counts the checks it creates; each one shares the test's event and dispose
        // counter.
        auto manager = std::make_shared<VersionInfoViewManager>([&] {
            ++checks;
            auto check = std::make_unique<HeldCheck>();
            check->answered = answered;
            check->disposes = disposes;
            return check;
        });
        // Observes the manager's lifetime without keeping it alive.
        std::weak_ptr<VersionInfoViewManager> gone = manager;
        auto lastingTasks = std::make_shared<BackgroundTasks>(Logger("test"));
        auto window = localizedWindow();
        int backs = 0;
        auto* view = new VersionInfoView(
            std::move(manager), [&backs] { ++backs; }, lastingTasks, window.get());
        window->show();
        // The check begins on a zero-delay timer, so the test waits for the factory to be called.
        ASSERT_TRUE(QTest::qWaitFor([&] { return checks == 1; }, 2000));

        if (byBackButton) {
            QTest::mouseClick(view->findChild<QWidget*>(QStringLiteral("backButton")), Qt::LeftButton);
            EXPECT_EQ(backs, 1);
            EXPECT_EQ(*disposes, 1) << "the check stops as the screen is left";
        }
        window.reset();
        // After both the back button and the destructor have asked for disposal, the check's
        // dispose still counts once.
        EXPECT_EQ(*disposes, 1) << byBackButton;
        // The lasting tasks still hold the manager while its check waits for an answer.
        EXPECT_FALSE(gone.expired()) << "the manager waits for its check";

        answered->set();
        // Once the check answers, draining the lasting tasks releases their hold on the manager,
        // so the weak pointer expires.
        waitForTask(lastingTasks->waitForAll());
        EXPECT_TRUE(gone.expired()) << byBackButton;
    }
}
